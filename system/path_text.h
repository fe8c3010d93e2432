// File names on Linux are strings of bytes, texts are UTF-16. Every byte that
// is no part of well-formed UTF-8 becomes a lone surrogate U+DC80..U+DCFF and
// turns back into the same byte, so that any name survives the trip: a log
// named in Latin-1 is found, and its output lands beside it under the same
// bytes.
#pragma once

#include <string>
#include <string_view>

std::u16string PathText(std::string_view bytes);
std::string PathBytes(std::u16string_view text);

// For people: each byte kept as a lone surrogate is shown as \xHH.
std::u16string ReadablePath(std::u16string_view text);
