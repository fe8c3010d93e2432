// One row of the log as its DIF tuple, byte for byte what the text rules
// give, without building a text: the export's inner loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/dif_text.h"
#include "convert/large_vector.h"

// A growing block of bytes that rows are formatted into.
// Its memory comes straight from the system, not from the C library's heap:
// the helper threads fill such buffers, and each thread that allocates there
// gets an arena of its own, so the export's memory would depend on how many
// threads happened to allocate.
class ByteBuffer {
 public:
  // Where to write at least n more bytes.
  char* Room(size_t n) {
    if (bytes_.size() + n > bytes_.capacity()) bytes_.reserve(std::max(bytes_.size() + n, bytes_.capacity() * 2));
    return bytes_.data() + bytes_.size();
  }
  void Advance(const char* end) { bytes_.TakeInWritten(static_cast<size_t>(end - bytes_.data())); }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // Empties the buffer, keeping its memory for the next use.
  void Clear() { bytes_.truncate(0); }
  void Release() { bytes_ = LargeVector<char>(); }

 private:
  LargeVector<char> bytes_;
};

// Where a file's times count from: its first row's time in milliseconds.
int32_t FileStartMsOf(std::string_view row);
// Appends the tuple of row, its times counted from fileStartMs.
void AppendRowTuple(ByteBuffer& writer, std::string_view row, const Layout& layout, int32_t fileStartMs);
