/*
 * Maps file names between bytes and UTF-16 both ways: runs of valid UTF-8 become their characters,
 * and each byte outside them becomes U+DC00 plus the byte; PathBytes reverses this exactly, and
 * ReadablePath shows such bytes as hex.
 */
#include "system/path_text.h"

#include "system/utf.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + a byte from 0x80 to 0xFF

bool IsEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string PathText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    // Example: in "a", 0xE9, "b" the byte 0xE9 starts no valid sequence, so a length of 0 sends it
    // here as U+DCE9.
    const size_t length = ValidUtf8Length(b + i, bytes.size() - i);
    if (length == 0) {
      text.push_back(static_cast<char16_t>(kEscapeBase + b[i]));
      ++i;
    } else {
      text += Utf8ToUtf16(bytes.substr(i, length));
      i += length;
    }
  }
  return text;
}

std::string PathBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  size_t start = 0;  // of the run not yet encoded
  for (size_t i = 0; i < text.size(); ++i) {
    // Checked first: the low half of a pair may fall in U+DC80..U+DCFF and must not be taken for
    // an escaped byte.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // a pair: one character, encoded with its run
    } else if (IsEscapedByte(text[i])) {
      // The run before the escape is encoded first, so the bytes keep their order.
      AppendUtf8(bytes, text.substr(start, i - start));
      // U+DCE9 minus U+DC00 gives back the byte 0xE9.
      bytes.push_back(static_cast<char>(text[i] - kEscapeBase));
      start = i + 1;
    }
  }
  AppendUtf8(bytes, text.substr(start));
  return bytes;
}

std::u16string ReadablePath(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      shown.push_back(c);
      shown.push_back(text[++i]);
    } else if (IsEscapedByte(c)) {
      const unsigned byte = c - kEscapeBase;
      shown += u"\\x";
      // For U+DCE9 the byte is 0xE9: 0xE9 >> 4 is 14, giving "E", and 0xE9 & 0xF is 9, giving "9",
      // so "\xE9" is shown.
      shown.push_back(kHex[byte >> 4]);
      shown.push_back(kHex[byte & 0xF]);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}
