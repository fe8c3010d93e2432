#include "convert/log_reader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "convert/byte_words.h"
#include "system/large_memory.h"
#include "system/log_file.h"
#include "convert/text_rules.h"
#include "system/utf.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

constexpr int64_t kProgressEvery = 1 << 20;

#ifdef __SSE2__
// Copies the sixteen bytes at from to to and tells, a bit each, which of them
// end a run of plain characters: a line end, a zero byte or (by its high bit)
// a non-ASCII byte.
unsigned CopyBlock(const unsigned char* from, char* to) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i ends =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                   _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, bytes)));
}
#endif

class ByteSource {
 public:
  // The buffer is filled before it is read: clearing 64 KiB first would be waste.
  // cppcheck-suppress uninitMemberVar
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  ByteSource(LogFile& file, const ReadProgress& progress, int64_t size)
      : file_(file), progress_(progress), size_(size) {}

  // Whether a byte is left; reads the next block when the buffer is used up.
  bool More() {
    if (pos_ < len_) return true;
    if (ended_) return false;
    pos_ = 0;
    if (!ReadLogBytes(file_, buffer_, kBufferSize, len_, failure_)) len_ = 0;
    ended_ = len_ == 0;
    read_ += static_cast<int64_t>(len_);
    if (progress_ && read_ / kProgressEvery != (read_ - static_cast<int64_t>(len_)) / kProgressEvery) {
      progress_(read_, size_);
    }
    return len_ > 0;
  }
  unsigned char Take() { return buffer_[pos_++]; }
  // Why the reading stopped before the end; empty when it reached it.
  const std::u16string& Failure() const { return failure_; }
  unsigned char Peek() const { return buffer_[pos_]; }

#ifdef __SSE2__
  // The usual lines in one pass: whole lines of plain characters, each ended
  // by a line end that has a byte after it in the buffer (so none is the
  // log's last line), go to out with their ends. Stops at the first line
  // holding anything else or running past the buffer, having kept its plain
  // start; returns where in out that line began, for ReadLine to finish it.
  size_t TakePlainLines(LargeVector<char>& out, LineEnds& ends) {
    out.reserve(out.size() + (len_ - pos_));
    char* const begin = out.data();
    char* to = begin + out.size();
    char* line = to;
    while (pos_ + 16 <= len_) {
      const unsigned flagged = CopyBlock(buffer_ + pos_, to);
      if (flagged == 0) {
        pos_ += 16;
        to += 16;
        continue;
      }
      const auto taken = static_cast<size_t>(std::countr_zero(flagged));
      pos_ += taken;
      to += taken;
      const unsigned char b = buffer_[pos_];
      // "\r\n" is one line end; a lone "\r", "\n" or a zero byte one too.
      const size_t endBytes = b == '\r' && pos_ + 1 < len_ && buffer_[pos_ + 1] == '\n' ? 2 : 1;
      if (b >= 0x80 || pos_ + endBytes >= len_) break;
      pos_ += endBytes;
      out.TakeInWritten(static_cast<size_t>(to - begin));
      ends.push_back(out.size());
      line = to;
    }
    out.TakeInWritten(static_cast<size_t>(to - begin));
    return static_cast<size_t>(line - begin);
  }
#endif

  // Appends the run of plain characters that starts here, up to the next line
  // end, zero byte, non-ASCII byte or the end of the buffer. True when it
  // stopped at such a byte, false when the buffer ran out first.
  bool TakePlainRun(LargeVector<char>& out) {
#ifdef __SSE2__
    // Sixteen bytes at a time where every x86-64 processor can: the scan is
    // most of the reading. Each block is stored as it is scanned, into room
    // kept after the end (the bytes past the run are written over later):
    // a call to copy each short run cost as much as the scan.
    if (pos_ + 16 <= len_) {
      out.reserve(out.size() + (len_ - pos_));
      char* const begin = out.data();
      char* to = begin + out.size();
      while (pos_ + 16 <= len_) {
        const unsigned flagged = CopyBlock(buffer_ + pos_, to);
        if (flagged != 0) {
          const auto taken = static_cast<size_t>(std::countr_zero(flagged));
          pos_ += taken;
          out.TakeInWritten(static_cast<size_t>(to - begin) + taken);
          return true;
        }
        pos_ += 16;
        to += 16;
      }
      out.TakeInWritten(static_cast<size_t>(to - begin));
    }
#endif
    const size_t start = pos_;
    // Eight bytes at a time: the lowest byte flagged is the first that ends the run.
    while (std::endian::native == std::endian::little && pos_ + 8 <= len_) {
      uint64_t word = 0;
      std::memcpy(&word, buffer_ + pos_, 8);
      const uint64_t flagged = SpecialBytes(word);
      if (flagged != 0) {
        pos_ += static_cast<size_t>(std::countr_zero(flagged)) / 8;
        break;
      }
      pos_ += 8;
    }
    while (pos_ < len_) {
      const unsigned char b = buffer_[pos_];
      if (b >= 0x80 || b == '\n' || b == '\r' || b == 0) break;
      ++pos_;
    }
    out.append(reinterpret_cast<const char*>(buffer_ + start), pos_ - start);
    return pos_ < len_;
  }

 private:
  LogFile& file_;
  const ReadProgress& progress_;
  int64_t size_;
  int64_t read_ = 0;
  unsigned char buffer_[kBufferSize];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
  std::u16string failure_;
};

// Reads one line and appends its text, as well-formed UTF-8, to out.
void ReadLine(ByteSource& src, LargeVector<char>& out) {
  while (src.More()) {
    if (!src.TakePlainRun(out)) continue;  // the run goes on in the next block
    const unsigned char b = src.Take();
    if (b == '\n' || b == 0) return;
    if (b == '\r') {
      if (src.More() && src.Peek() == '\n') src.Take();
      return;
    }
    size_t followers = 0;
    if ((b & 0xE0) == 0xC0) {
      followers = 1;
    } else if ((b & 0xF0) == 0xE0) {
      followers = 2;
    } else if ((b & 0xF8) == 0xF0) {
      followers = 3;
    } else {
      out.push_back('?');  // no character begins with this byte
      continue;
    }
    // The bytes after a lead byte belong to its character unexamined, so a
    // line end among them does not end the line.
    unsigned char group[4] = {b, 0, 0, 0};
    size_t got = 1;
    while (got <= followers && src.More()) group[got++] = src.Take();
    if (got <= followers) return;  // cut off by the end of the file: dropped
    if (ValidUtf8Length(group, got) == got) {
      out.append(reinterpret_cast<const char*>(group), got);
    } else {
      out.append("\xEF\xBF\xBD", 3);  // U+FFFD for the whole character
    }
  }
}

void TakeHeader(std::u16string header, LogData& log, ChannelTable& table) {
  if (CountOf(header, u"AFR") == 2) header = ReplaceFirst(header, u"AFR", u"Lambda");
  log.LogHeader = std::move(header);
  const int64_t columns = CountOf(log.LogHeader, u"\",\"") + 1;
  log.ColumnCount = static_cast<int32_t>(std::min<int64_t>(columns, kMaxColumns));
  TakeHeaderNames(table, log.LogHeader, log.ColumnCount);
}

struct PreparedBlock {
  void* Start;
  size_t Bytes;
};

// The system clears new memory page by page as it is first written, which
// costs about as much as the reading itself: another core does it ahead of
// the reader, for the bytes and, alongside, for the line ends of lines of a
// usual length. A piece at a time, so that it can stop when the reading
// ends and skip what the reader has written already (it costs the same
// time wherever it is cleared, and only ahead of the reader is it saved).
void PrepareAhead(const std::stop_token& stop, PreparedBlock bytes, PreparedBlock ends,
                  const std::atomic<size_t>& readerAt) {
  constexpr size_t kPiece = size_t{1} << 20;
  size_t next = 0;
  size_t endsNext = 0;
  while (next < bytes.Bytes && !stop.stop_requested()) {
    const size_t reader = readerAt.load(std::memory_order_relaxed);
    if (reader >= next) next = (reader / kPiece + 1) * kPiece;
    const size_t piece = std::min(kPiece, bytes.Bytes - std::min(next, bytes.Bytes));
    if (piece == 0) break;
    PrepareLargeMemory(static_cast<char*>(bytes.Start) + next, piece);
    next += piece;
    // The line ends take the same share of their block as the bytes of theirs.
    const auto endsTo = static_cast<size_t>(static_cast<double>(ends.Bytes) * static_cast<double>(next) /
                                            static_cast<double>(bytes.Bytes));
    if (endsTo > endsNext) PrepareLargeMemory(static_cast<char*>(ends.Start) + endsNext, endsTo - endsNext);
    endsNext = std::max(endsNext, endsTo);
  }
}

// Reads every line of the open file; names the data channels at the header.
// False when a read failed: the rows after it are unknown, so none are kept.
bool ReadLines(LogFile& file, LogData& log, ChannelTable& table, const ReadProgress& progress) {
  // Lines go straight into the row buffer; the text of a line costs about as
  // many bytes as the file gave for it.
  RowList& rows = log.LogRows;
  const int64_t size = LogFileSize(file);
  if (size > 0) rows.Bytes.reserve(rows.Bytes.size() + static_cast<size_t>(size));
  std::atomic<size_t> readerAt{0};  // how far the reader has written into the bytes
  // Stopped and joined when the reading ends, however it ends: what is left
  // to clear is of no use once the last line is in.
  std::jthread preparer;
  if (size >= (8 << 20)) {
    rows.Ends.reserve(static_cast<size_t>(size) / 48);
    try {
      preparer = std::jthread(PrepareAhead, PreparedBlock{rows.Bytes.data(), rows.Bytes.capacity()},
                              PreparedBlock{rows.Ends.data(), rows.Ends.CapacityBytes()}, std::cref(readerAt));
    } catch (const std::exception&) {
      // No second thread, or no memory for one: the pages are cleared as they are written.
    }
  }

  ByteSource src(file, progress, size);
  bool headerFound = false;
  while (src.More()) {
    readerAt.store(rows.Bytes.size(), std::memory_order_relaxed);
#ifdef __SSE2__
    const size_t start = headerFound ? src.TakePlainLines(rows.Bytes, rows.Ends) : rows.Bytes.size();
#else
    const size_t start = rows.Bytes.size();
#endif
    ReadLine(src, rows.Bytes);
    // The last line of a log is never used: the logger may still be writing it.
    if (!src.More()) {
      rows.Bytes.truncate(start);
      break;
    }
    if (headerFound) {
      rows.Ends.push_back(rows.Bytes.size());
      continue;
    }
    const std::string_view line(rows.Bytes.data() + start, rows.Bytes.size() - start);
    if (!line.empty() && line.front() == '"') {
      TakeHeader(Utf8ToUtf16(line), log, table);
      headerFound = true;
    }
    rows.Bytes.truncate(start);
  }
  if (src.Failure().empty()) return true;
  log.ReadFailure = src.Failure();
  return false;
}

// Forgets whatever a failed read kept, the table's new names included.
void Forget(LogData& log, ChannelTable& table, const ChannelTable& unnamed) {
  const FileId id = log.LogId;
  std::u16string failure = std::move(log.ReadFailure);
  log = LogData{};
  log.LogId = id;
  log.ReadFailure = std::move(failure);
  table = unnamed;
}

}  // namespace

bool ReadLog(std::u16string_view path, LogData& log, ChannelTable& table, const ReadProgress& progress) {
  LogFile file;
  if (!OpenLogFile(path, file, log.ReadFailure)) return false;
  log.LogId = LogFileId(file);
  const ChannelTable unnamed = table;
  try {
    if (ReadLines(file, log, table, progress)) return true;
  } catch (const std::bad_alloc&) {
    log.OutOfMemory = true;
  }
  const bool outOfMemory = log.OutOfMemory;
  Forget(log, table, unnamed);
  log.OutOfMemory = outOfMemory;
  return false;
}
