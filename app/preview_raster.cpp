#include "app/preview_raster.h"

#include <algorithm>

namespace {

// 0x00BBGGRR to 0xFFRRGGBB: opaque, as a 32-bit image of either system takes it.
uint32_t PixelOf(int32_t color) {
  const auto c = static_cast<uint32_t>(color);
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The rectangle [left, right) x [top, bottom), cut to the pixels.
void FillRect(uint32_t* pixels, int width, int height, size_t stride, int left, int top, int right, int bottom,
              uint32_t pixel) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    std::fill(row + left, row + std::max(left, right), pixel);
  }
}

}  // namespace

bool RasterizeShapes(const std::vector<PreviewShape>& shapes, uint32_t* pixels, int width, int height, size_t stride) {
  bool all = true;
  for (const PreviewShape& s : shapes) {
    const uint32_t pixel = PixelOf(s.Color);
    switch (s.What) {
      case PreviewShape::Kind::Fill:
        FillRect(pixels, width, height, stride, s.X1, s.Y1, s.X2, s.Y2, pixel);
        break;
      case PreviewShape::Kind::Line:
        if (s.X1 != s.X2 && s.Y1 != s.Y2) {
          all = false;
          break;
        }
        // Both ends are drawn.
        FillRect(pixels, width, height, stride, std::min(s.X1, s.X2), std::min(s.Y1, s.Y2), std::max(s.X1, s.X2) + 1,
                 std::max(s.Y1, s.Y2) + 1, pixel);
        break;
      case PreviewShape::Kind::Text:
        break;
    }
  }
  return all;
}
