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

// Where lines end, in about two bytes a line: eight bytes a line would cost
// eight times a log of short lines. Lines come in blocks of 64; each block
// keeps where it starts and where its lines' ends are kept: nowhere while
// they are all empty (a log of empty lines holds next to nothing), each
// line's end within its block in two bytes, or, in a block wider than 64 KiB
// (lines of 1 KiB on average), whole.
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
    const Block& block = blocks_[i / kBlockLines];
    const size_t line = i % kBlockLines;
    switch (block.At & kKind) {
      case kNear:
        return static_cast<size_t>(block.Start) + (line == 0 ? 0 : near_[(block.At & ~kKind) + line - 1]);
      case kWide:
        return static_cast<size_t>(wide_[(block.At & ~kKind) + line]);
      default:
        return static_cast<size_t>(block.Start);
    }
  }
  size_t End(size_t i) const {
    const Block& block = blocks_[i / kBlockLines];
    const size_t line = i % kBlockLines;
    switch (block.At & kKind) {
      case kNear:
        return static_cast<size_t>(block.Start) + near_[(block.At & ~kKind) + line];
      case kWide:
        return static_cast<size_t>(wide_[(block.At & ~kKind) + line + 1]);
      default:
        return static_cast<size_t>(block.Start);
    }
  }
  void push_back(size_t end) {
    if (size_ % kBlockLines == 0) blocks_.push_back(Block{size_ == 0 ? 0 : End(size_ - 1), kEmpty});
    Block& block = blocks_.back();
    if ((block.At & kKind) == kEmpty && end != block.Start) Spread(block, kNear);
    if ((block.At & kKind) == kNear && end - block.Start > UINT16_MAX) Spread(block, kWide);
    if ((block.At & kKind) == kNear) near_.push_back(static_cast<uint16_t>(end - block.Start));
    if ((block.At & kKind) == kWide) wide_.push_back(end);
    ++size_;
  }
  // For a log of about this many lines.
  void reserve(size_t lines) {
    near_.reserve(lines);
    blocks_.reserve(lines / kBlockLines + 1);
  }
  // The memory that most of the index takes, for preparing it ahead.
  void* data() { return near_.data(); }
  size_t CapacityBytes() const { return near_.capacity() * sizeof(uint16_t); }

 private:
  static constexpr size_t kBlockLines = 64;
  // The kind of a block, in the top bits of its At; the rest: where its ends start.
  static constexpr uint64_t kKind = uint64_t{3} << 62;
  static constexpr uint64_t kEmpty = 0;
  static constexpr uint64_t kNear = uint64_t{1} << 62;
  static constexpr uint64_t kWide = uint64_t{2} << 62;
  struct Block {
    uint64_t Start;
    uint64_t At;
  };

  // The block's lines so far, kept the way of kind from now on: near, every
  // end within the block; wide, the block's start and every end whole.
  void Spread(Block& block, uint64_t kind) {
    const size_t first = size_ - size_ % kBlockLines;
    uint64_t ends[kBlockLines];
    for (size_t i = first; i < size_; ++i) ends[i - first] = End(i);
    if (kind == kNear) {
      block.At = kNear | near_.size();
      for (size_t i = first; i < size_; ++i) near_.push_back(static_cast<uint16_t>(ends[i - first] - block.Start));
    } else {
      block.At = kWide | wide_.size();
      wide_.push_back(block.Start);
      for (size_t i = first; i < size_; ++i) wide_.push_back(ends[i - first]);
    }
  }

  LargeVector<Block> blocks_;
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
