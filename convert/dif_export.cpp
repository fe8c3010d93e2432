#include "convert/dif_export.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "convert/output_file.h"
#include "convert/path_ops.h"
#include "convert/text_rules.h"
#include "convert/utf.h"

namespace {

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
  void Advance(const char* end) { bytes_.resize_within(static_cast<size_t>(end - bytes_.data())); }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // Empties the buffer, keeping its memory for the next use.
  void Clear() { bytes_.truncate(0); }
  void Release() { bytes_ = LargeVector<char>(); }

 private:
  LargeVector<char> bytes_;
};

void AddLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}
void AddTupleStart(std::string& out) { out.append("-1,0\r\nBOT\r\n"); }
void AddStringCell(std::string& out, std::u16string_view text) {
  out.append("1,0\r\n\"");
  AppendUtf8(out, text);
  out.append("\"\r\n");
}
void AddNumberCell(std::string& out, std::u16string_view text) {
  out.append("0,");
  AppendUtf8(out, text);
  out.append("\r\nV\r\n");
}
void AddLabelTuple(std::string& out, std::u16string_view label) {
  AddTupleStart(out);
  AddStringCell(out, label);
}

struct Layout {
  std::vector<int32_t> dataSlots;      // enabled data slots, ascending
  std::vector<int32_t> exportedSlots;  // enabled slots with slot 0: the cells of a row
  size_t fieldsNeeded = 0;             // how many fields of a row the cells reach
};

Layout LayoutOf(const ChannelTable& table, int32_t columnCount) {
  Layout layout;
  for (int32_t s = 0; s < UsedSlots(columnCount); ++s) {
    if (table[s].Enabled == 0) continue;
    layout.exportedSlots.push_back(s);
    if (s > 0) layout.dataSlots.push_back(s);
  }
  layout.fieldsNeeded = layout.exportedSlots.empty() ? 0 : static_cast<size_t>(layout.exportedSlots.back()) + 1;
  return layout;
}

std::u16string ColumnTitle(const Channel& channel, bool timeColumn) {
  if (TextEquals(channel.Label, channel.Unit)) return channel.Label;
  return channel.Label + (timeColumn ? u"(" : u" (") + channel.Unit + u")";
}

// Everything from line 6 of the header to the title tuple: the same in every file.
std::string DescriptorBlock(const ChannelTable& table, const Layout& layout, int32_t tupleWidth) {
  std::string out;
  AddLine(out, "\"LMTR\"");
  AddLine(out, "TUPLES");
  out.append("0,");
  AddLine(out, Utf16ToUtf8(IntText(tupleWidth)));
  std::u16string pattern = u"1";
  pattern.append(static_cast<size_t>(std::max(tupleWidth - 1, 0)), u'2');
  out.append("\"");
  AppendUtf8(out, PadRight(pattern, 97, u'0'));
  AddLine(out, "\"");
  AddLine(out, "DATA");
  AddLine(out, "0,0");
  AddLine(out, "\"\"");

  AddLabelTuple(out, u"Input Description");
  for (int32_t i = 1; i < tupleWidth; ++i) AddStringCell(out, u"");
  AddLabelTuple(out, u"Stochiometric:");
  AddNumberCell(out, u"0.000000");
  for (int32_t i = 2; i < tupleWidth; ++i) AddStringCell(out, u"");

  AddLabelTuple(out, u"From device:");
  for (int32_t k : layout.dataSlots) AddStringCell(out, u"Quarn (Channel 1:" + IntText(k - 1) + u")");
  AddLabelTuple(out, u"Name:");
  for (int32_t k : layout.dataSlots) AddStringCell(out, table[k].Label);
  AddLabelTuple(out, u"Unit:");
  for (int32_t k : layout.dataSlots) AddStringCell(out, table[k].Unit);
  AddLabelTuple(out, u"Range:");
  for (int32_t k : layout.dataSlots) AddNumberCell(out, table[k].Min);
  AddLabelTuple(out, u"equiv(Sample):");
  for (size_t i = 0; i < layout.dataSlots.size(); ++i) AddNumberCell(out, u"0");
  AddLabelTuple(out, u"to:");
  for (int32_t k : layout.dataSlots) AddNumberCell(out, table[k].Max);
  AddLabelTuple(out, u"equiv(Sample):");
  for (int32_t k : layout.dataSlots) AddNumberCell(out, IntValue(table[k].Max) < 10 ? u"1024" : u"4096");
  AddLabelTuple(out, u"Color:");
  for (int32_t k : layout.dataSlots) AddNumberCell(out, IntText(table[k].Color));
  AddLabelTuple(out, u"-END-");
  for (size_t i = 0; i < layout.dataSlots.size(); ++i) AddStringCell(out, u"");
  AddLabelTuple(out, u"Session 1");
  for (size_t i = 0; i < layout.dataSlots.size(); ++i) AddStringCell(out, u"");

  AddTupleStart(out);
  for (int32_t s : layout.exportedSlots) AddStringCell(out, ColumnTitle(table[s], s == 0));
  return out;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// TimeOfDaySeconds(LeftOf(text, 8)) on a stored line. A non-ASCII character
// among the first eight can be no part of a time of day.
int32_t TimeOfFirst8(std::string_view utf8) {
  const std::string_view head = utf8.substr(0, 8);
  return IsAscii(head) ? TimeOfDaySecondsOf(head) : -1;
}

// IntValue(RightOf(text, 3)) on a stored line: the last three characters are
// its last three bytes whenever those are ASCII.
int64_t ValueOfLast3(std::string_view utf8) {
  const std::string_view tail = utf8.substr(utf8.size() - std::min<size_t>(3, utf8.size()));
  if (IsAscii(tail)) return IntValueOf(tail);
  return IntValue(RightOf(Utf8ToUtf16(utf8), 3));
}

std::string_view FirstCell(std::string_view row) { return row.substr(0, row.find(',')); }

int32_t FileStartMsOf(std::string_view row) {
  const int32_t seconds = TimeOfFirst8(row) * 1000;
  const int64_t sum = static_cast<int64_t>(seconds) + ValueOfLast3(FirstCell(row));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

// The exact decimal of a whole number of milliseconds as seconds with three
// decimals: what FixedText(ms / 1000.0, 3) gives for such a value.
char* PutMilliseconds(char* p, int64_t ms) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  char digits[32];
  size_t pos = sizeof(digits);
  const auto thousandths = static_cast<size_t>(magnitude % 1000);
  magnitude /= 1000;
  digits[--pos] = static_cast<char>('0' + thousandths % 10);
  pos -= 2;
  std::memcpy(digits + pos, kPairs + 2 * (thousandths / 10), 2);
  digits[--pos] = '.';
  while (magnitude >= 100) {
    pos -= 2;
    std::memcpy(digits + pos, kPairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    pos -= 2;
    std::memcpy(digits + pos, kPairs + 2 * magnitude, 2);
  } else {
    digits[--pos] = static_cast<char>('0' + magnitude);
  }
  if (ms < 0) digits[--pos] = '-';
  std::memcpy(p, digits + pos, sizeof(digits) - pos);
  return p + (sizeof(digits) - pos);
}
constexpr size_t kMillisecondsMax = 24;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// The logger's own form, "hh:mm:ss.mmm": seconds and milliseconds read as
// TimeOfFirst8 and ValueOfLast3 read them, without their general rules.
bool ReadLoggerTime(std::string_view cell, int32_t& seconds, int64_t& ms) {
  const char* p = cell.data();
  if (cell.size() != 12 || p[2] != ':' || p[5] != ':' || !IsDigit(p[0]) || !IsDigit(p[1]) || !IsDigit(p[3]) ||
      !IsDigit(p[4]) || !IsDigit(p[6]) || !IsDigit(p[7]) || !IsDigit(p[9]) || !IsDigit(p[10]) || !IsDigit(p[11])) {
    return false;
  }
  const int h = Digits2(p);
  const int m = Digits2(p + 3);
  const int sec = Digits2(p + 6);
  seconds = h > 23 || m > 59 || sec > 59 ? -1 : h * 3600 + m * 60 + sec;
  ms = (p[9] - '0') * 100 + (p[10] - '0') * 10 + (p[11] - '0');
  return true;
}

int64_t TimeCellMilliseconds(std::string_view cell, int32_t fileStartMs) {
  int32_t t = 0;
  int64_t m = 0;
  if (!ReadLoggerTime(cell, t, m)) {
    t = TimeOfFirst8(cell);
    m = ValueOfLast3(cell);
  }
  // The rule computes this in double precision; every term is a whole number
  // far below 2^53, so whole numbers give exactly the same milliseconds.
  return static_cast<int64_t>(t) * 1000 - fileStartMs + m;
}

template <size_t N>
char* Put(char* p, const char (&literal)[N]) {
  std::memcpy(p, literal, N - 1);
  return p + N - 1;
}

// Cells are short: fixed-size copies beat a call per cell.
char* PutBytes(char* p, const char* src, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(p, src, 8);
    std::memcpy(p + n - 8, src + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(p, src, 4);
    std::memcpy(p + n - 4, src + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) p[i] = src[i];
  } else {
    std::memcpy(p, src, n);
  }
  return p + n;
}

struct Cell {  // filled for every field a row's tuple needs, so left uninitialised here
  size_t begin;
  size_t size;
  bool holdsColon;
};

// The high bit of every byte of word that equals the byte in pattern (all
// bytes alike), exactly: no borrow crosses from one byte to the next.
uint64_t BytesEqual(uint64_t word, uint64_t pattern) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t v = word ^ pattern;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The first `needed` fields of a row, eight bytes at a time; a field beyond
// the end of the row stays empty.
void SplitFields(std::string_view row, size_t needed, Cell* cells) {
  constexpr uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
  constexpr uint64_t kColons = 0x3A3A3A3A3A3A3A3Aull;
  if (needed == 0) return;
  const char* bytes = row.data();
  const size_t size = row.size();
  size_t f = 0;
  size_t begin = 0;
  bool colon = false;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      uint64_t commas = BytesEqual(word, kCommas);
      uint64_t colons = BytesEqual(word, kColons);
      while (commas != 0) {
        const uint64_t below = (commas & (0 - commas)) - 1;  // the bits before this comma
        const size_t at = i + static_cast<size_t>(std::countr_zero(commas)) / 8;
        cells[f++] = Cell{begin, at - begin, colon || (colons & below) != 0};
        if (f == needed) return;
        begin = at + 1;
        colon = false;
        colons &= ~below;
        commas &= commas - 1;
      }
      colon = colon || colons != 0;
    }
  }
  for (; i < size; ++i) {
    if (bytes[i] == ',') {
      cells[f++] = Cell{begin, i - begin, colon};
      if (f == needed) return;
      begin = i + 1;
      colon = false;
    } else {
      colon = colon || bytes[i] == ':';
    }
  }
  cells[f++] = Cell{begin, size - begin, colon};
  for (; f < needed; ++f) cells[f] = Cell{size, 0, false};
}

void AppendRowTuple(ByteBuffer& writer, std::string_view row, const Layout& layout,
                    int32_t fileStartMs) {
  Cell cells[kChannelSlots];
  SplitFields(row, layout.fieldsNeeded, cells);
  const char* bytes = row.data();
  const size_t exported = layout.exportedSlots.size();
  char* p = writer.Room(16 + exported * (8 + kMillisecondsMax) + row.size());
  // Each cell is "0," text "\r\nV\r\n"; the end of one and the start of the
  // next go in as one store.
  p = Put(p, "-1,0\r\nBOT\r\n");
  if (exported == 0) {
    writer.Advance(p);
    return;
  }
  p = Put(p, "0,");
  for (size_t n = 0; n < exported; ++n) {
    const Cell& cell = cells[layout.exportedSlots[n]];
    if (cell.holdsColon) {
      p = PutMilliseconds(p, TimeCellMilliseconds(row.substr(cell.begin, cell.size), fileStartMs));
    } else {
      p = PutBytes(p, bytes + cell.begin, cell.size);
    }
    std::memcpy(p, "\r\nV\r\n0,", 8);  // the eighth byte is overwritten or left unused
    p += n + 1 < exported ? 7 : 5;
  }
  writer.Advance(p);
}

std::u16string FileNumberText(int64_t number) {
  // At least two digits, never cut: "_99.dif" is followed by "_100.dif".
  const std::u16string digits = IntText(number);
  return digits.size() < 2 ? PadLeft(digits, 2, u'0') : digits;
}

}  // namespace

std::vector<std::u16string> ExportFileNames(std::u16string_view logPath, size_t rowCount,
                                            std::u16string_view outputFolder) {
  const std::u16string base =
      (outputFolder.empty() ? DirectoryOf(logPath) : std::u16string(outputFolder)) + StemOf(logPath);
  const auto rows = static_cast<int64_t>(rowCount);
  if (rows <= kRowsPerFile) return {base + u".dif"};
  std::vector<std::u16string> names;
  const int64_t files = (rows + kRowsPerFile - 1) / kRowsPerFile;
  for (int64_t n = 1; n <= files; ++n) names.push_back(base + u"_" + FileNumberText(n) + u".dif");
  return names;
}

namespace {

// Why name must not be written, or "" when it may.
std::u16string ForbiddenTarget(const std::u16string& name, const ExportOptions& options) {
  FileId existing;
  if (!FileIdOf(name, existing)) return {};
  if (options.log.Known() && existing == options.log) return u"the output would replace the log itself";
  if (std::find(options.writtenBefore.begin(), options.writtenBefore.end(), existing) != options.writtenBefore.end()) {
    return u"the output would replace a file written earlier in this run";
  }
  return {};
}

// The rows of a file are formatted in chunks, on as many threads as there are
// cores, while the calling thread writes the chunks in order: every chunk is
// known once its file's first row is, so the files of a long log and the
// parts of a short one take shape side by side.
constexpr int64_t kChunkRows = 16384;  // a quarter file: chunks never cross files

struct Chunk {
  ByteBuffer bytes;
  bool ready = false;
  bool outOfMemory = false;
};

class ChunkFormatter {
 public:
  ChunkFormatter(const RowList& rows, const Layout& layout)
      : rows_(rows), layout_(layout),
        chunks_(static_cast<size_t>((static_cast<int64_t>(rows.size()) + kChunkRows - 1) / kChunkRows)) {
    const unsigned cores = std::thread::hardware_concurrency();
    // A helper for every core but one: the calling thread writes, and formats
    // chunks itself while the one it must write next is not ready.
    const size_t workers = cores < 2 || chunks_.size() < 2 ? 0 : std::min<size_t>({cores - 1, 7, chunks_.size()});
    lead_ = 2 * workers + 2;
    threads_.reserve(workers);  // may fail before any thread runs: no thread is left behind
    for (size_t w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::exception&) {
        // No thread or no memory for one: fewer helpers, or none; the calling
        // thread formats what is left.
        break;
      }
    }
  }
  ~ChunkFormatter() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  ChunkFormatter(const ChunkFormatter&) = delete;
  ChunkFormatter& operator=(const ChunkFormatter&) = delete;

  // Chunk i, formatted; it stays valid until Done(i).
  Chunk& Take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    // While chunk i is not ready, this thread formats the next chunk no
    // helper has taken yet, rather than wait.
    while (!chunks_[i].ready) {
      if (next_ < chunks_.size() && (next_ == i || next_ < written_ + lead_)) {
        const size_t j = next_++;
        lock.unlock();
        Format(j);
        lock.lock();
      } else {
        changed_.wait(lock);
      }
    }
    return chunks_[i];
  }
  // Chunk i is written: its memory serves a later chunk, and the helpers may
  // run further ahead.
  void Done(size_t i) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunks_[i].bytes.Clear();
      spare_.push_back(std::move(chunks_[i].bytes));
      written_ = i + 1;
    }
    changed_.notify_all();
  }

 private:
  void Work() {
    for (;;) {
      size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= chunks_.size() || next_ < written_ + lead_; });
        if (stop_ || next_ >= chunks_.size()) return;
        i = next_++;
      }
      Format(i);
    }
  }

  void Format(size_t i) {
    Chunk& chunk = chunks_[i];
    {
      // Fresh memory costs the system a cleared page per 4 KiB: buffers are reused.
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        chunk.bytes = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    try {
      const int64_t first = static_cast<int64_t>(i) * kChunkRows;
      const int64_t end = std::min(first + kChunkRows, static_cast<int64_t>(rows_.size()));
      // Times count from the first row of each file.
      const int32_t fileStartMs = FileStartMsOf(rows_.Row(static_cast<size_t>(first / kRowsPerFile * kRowsPerFile)));
      for (int64_t r = first; r < end; ++r) {
        AppendRowTuple(chunk.bytes, rows_.Row(static_cast<size_t>(r)), layout_, fileStartMs);
      }
    } catch (const std::bad_alloc&) {
      chunk.bytes.Release();
      chunk.outOfMemory = true;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunk.ready = true;
    }
    changed_.notify_all();
  }

  const RowList& rows_;
  const Layout& layout_;
  std::vector<Chunk> chunks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;     // the next chunk to format
  size_t written_ = 0;  // chunks before it are written
  size_t lead_ = 0;     // how far the helpers may run ahead of the writing
  bool stop_ = false;
  std::vector<ByteBuffer> spare_;
  std::vector<std::thread> threads_;
};

// Writes one file of the export; false with the reason when it failed.
bool WriteFile(const std::u16string& name, const std::string& descriptors, const RowList& logRows,
               ChunkFormatter& formatter, int64_t fileNumber, int64_t& rowsWritten,
               const ProgressCallback& setProgress, std::u16string& reason) {
  OutputFile file;
  try {
    if (CreateOutput(name, file)) {
      const auto rowCount = static_cast<int64_t>(logRows.size());
      const int64_t vectors = fileNumber * kRowsPerFile < rowCount
                                  ? kRowsPerFile + 12
                                  : rowCount - (fileNumber - 1) * kRowsPerFile + 12;
      const std::string header = "TABLE\r\n0,1\r\n\"EXCEL\"\r\nVECTORS\r\n0," + Utf16ToUtf8(IntText(vectors)) + "\r\n";
      WriteOutput(file, header.data(), header.size());
      WriteOutput(file, descriptors.data(), descriptors.size());

      const int64_t lastRow = std::min(rowCount, fileNumber * kRowsPerFile);
      while (rowsWritten < lastRow) {
        const auto index = static_cast<size_t>(rowsWritten / kChunkRows);
        Chunk& chunk = formatter.Take(index);
        if (chunk.outOfMemory) throw std::bad_alloc();
        if (!WriteOutput(file, chunk.bytes.data(), chunk.bytes.size())) break;
        const int64_t chunkEnd = std::min(static_cast<int64_t>(logRows.size()), static_cast<int64_t>(index + 1) * kChunkRows);
        if (setProgress) {
          // Every 100th row reached in the chunk.
          for (int64_t n = (static_cast<int64_t>(index) * kChunkRows / 100 + 1) * 100; n <= chunkEnd; n += 100) {
            setProgress(static_cast<int32_t>(n));
          }
        }
        rowsWritten = std::min(lastRow, chunkEnd);
        formatter.Done(index);
      }
      if (setProgress) setProgress(static_cast<int32_t>(rowsWritten));
      static constexpr char kEnd[] = "-1,0\r\nEOD\r\n";
      WriteOutput(file, kEnd, sizeof(kEnd) - 1);
    }
  } catch (const std::bad_alloc&) {
    AbandonOutput(file);
    reason = u"not enough memory";
    return false;
  }
  if (!CommitOutput(file)) {
    reason = OutputFailureReason(file);
    return false;
  }
  return true;
}

}  // namespace

ExportResult DifExport(std::u16string_view logPath, const RowList& logRows, int32_t columnCount,
                       const ChannelTable& table, int32_t tupleWidth,
                       const ProgressCallback& setProgress, const ExportOptions& options) {
  ExportResult result;
  std::vector<std::u16string> names;
  try {
    const Layout layout = LayoutOf(table, columnCount);
    const std::string descriptors = DescriptorBlock(table, layout, tupleWidth);
    names = ExportFileNames(logPath, logRows.size(), options.outputFolder);
    TidyOutputFolder(names.front());
    ChunkFormatter formatter(logRows, layout);

    int64_t rowsWritten = 0;
    for (size_t fileIndex = 0; fileIndex < names.size(); ++fileIndex) {
      const std::u16string& name = names[fileIndex];
      std::u16string reason = ForbiddenTarget(name, options);
      if (reason.empty() && WriteFile(name, descriptors, logRows, formatter, static_cast<int64_t>(fileIndex) + 1,
                                      rowsWritten, setProgress, reason)) {
        FileId id;
        if (FileIdOf(name, id)) result.WrittenIds.push_back(id);
        result.Written.push_back(name);
        if (options.fileWritten) options.fileWritten(name);
        continue;
      }
      result.Ok = false;
      result.FailedFile = name;
      result.Reason = reason;
      return result;
    }
  } catch (const std::bad_alloc&) {
    // Whatever was being written is gone with its temporary; the files before it stay.
    result.Ok = false;
    result.FailedFile = result.Written.size() < names.size() ? names[result.Written.size()] : std::u16string(logPath);
    result.Reason = u"not enough memory";
  }
  return result;
}
