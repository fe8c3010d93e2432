// The preview's fills and lines put straight into a window's pixels: all of
// them are upright or level, and a toolkit's general line drawing costs more
// per pixel than the preview has time for when a whole log of noise fills
// every column. The windows draw the texts over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/preview_drawing.h"

// Puts every fill and every upright or level line of shapes into pixels
// (0xFFRRGGBB, rows of stride pixels, the top row first), in order, cut to
// width x height; false when some other line is left to the window.
bool RasterizeShapes(const std::vector<PreviewShape>& shapes, uint32_t* pixels, int width, int height, size_t stride);
