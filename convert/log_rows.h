// The log's data lines, kept compactly: one buffer of UTF-8 bytes and the end
// of every line in it. A line is stored as the well-formed UTF-8 of its text,
// so it converts to the same UTF-16 text it was read as, and "," and ":" are
// found in the bytes exactly where they stand in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "convert/large_vector.h"

// Where lines end, in about two bytes a line: a log of empty lines holds
// nothing but its index, and eight bytes a line would cost eight times the
// log. Lines come in blocks of 64; each block keeps where it starts, and each
// line its end within its block. A block wider than 64 KiB (lines of 1 KiB
// on average) keeps its lines' ends whole instead.
class LineEnds {
 public:
  LineEnds() = default;
  LineEnds(LineEnds&& other) noexcept
      : blocks_(std::move(other.blocks_)),
        near_(std::move(other.near_)),
        wide_(std::move(other.wide_)),
        size_(std::exchange(other.size_, 0)) {}
  LineEnds& operator=(LineEnds&& other) noexcept {
    LineEnds moved(std::move(other));
    std::swap(blocks_, moved.blocks_);
    std::swap(near_, moved.near_);
    std::swap(wide_, moved.wide_);
    std::swap(size_, moved.size_);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Where line i begins and ends.
  size_t Begin(size_t i) const {
    const uint64_t block = blocks_[i / kBlockLines];
    if ((block & kWide) != 0) return static_cast<size_t>(wide_[(block & ~kWide) + i % kBlockLines]);
    return static_cast<size_t>(block) + (i % kBlockLines == 0 ? 0 : near_[i - 1]);
  }
  size_t End(size_t i) const {
    const uint64_t block = blocks_[i / kBlockLines];
    if ((block & kWide) != 0) return static_cast<size_t>(wide_[(block & ~kWide) + i % kBlockLines + 1]);
    return static_cast<size_t>(block) + near_[i];
  }
  void push_back(size_t end) {
    if (size_ % kBlockLines == 0) blocks_.push_back(size_ == 0 ? 0 : End(size_ - 1));
    uint64_t& block = blocks_.back();
    if ((block & kWide) == 0 && end - block > UINT16_MAX) Widen(block);
    if ((block & kWide) != 0) {
      wide_.push_back(end);
      near_.push_back(0);
    } else {
      near_.push_back(static_cast<uint16_t>(end - block));
    }
    ++size_;
  }
  // For a log of about this many lines.
  void reserve(size_t lines) {
    near_.reserve(lines);
    blocks_.reserve(lines / kBlockLines + 1);
  }
  // The memory that most of the index takes, for preparing it ahead.
  void* data() { return near_.data(); }
  size_t capacityBytes() const { return near_.capacity() * sizeof(uint16_t); }

 private:
  static constexpr size_t kBlockLines = 64;
  static constexpr uint64_t kWide = uint64_t{1} << 63;  // the rest: where its ends start in wide_

  // The block's start and the ends of its lines so far, whole.
  void Widen(uint64_t& block) {
    const size_t first = size_ - size_ % kBlockLines;
    const uint64_t at = wide_.size();
    wide_.push_back(block);
    for (size_t i = first; i < size_; ++i) wide_.push_back(block + near_[i]);
    block = kWide | at;
  }

  LargeVector<uint64_t> blocks_;
  LargeVector<uint16_t> near_;
  LargeVector<uint64_t> wide_;
  size_t size_ = 0;
};

struct RowList {
  LargeVector<char> Bytes;
  LineEnds Ends;

  size_t size() const { return Ends.size(); }
  bool empty() const { return Ends.empty(); }
  std::string_view Row(size_t i) const {
    const size_t begin = Ends.Begin(i);
    return std::string_view(Bytes.data() + begin, Ends.End(i) - begin);
  }
};
