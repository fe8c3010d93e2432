#include "convert/row_format.h"

#include <bit>
#include <cstring>

#include "convert/byte_words.h"
#include "convert/text_rules.h"
#include "system/utf.h"

namespace {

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

}  // namespace

int32_t FileStartMsOf(std::string_view row) {
  const int32_t seconds = TimeOfFirst8(row) * 1000;
  const int64_t sum = static_cast<int64_t>(seconds) + ValueOfLast3(FirstCell(row));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

namespace {

// The exact decimal of a whole number of milliseconds as seconds with three
// decimals: what FixedText(ms / 1000.0, 3) gives for such a value. Made in
// place from its last digit back: a call to copy a few bytes cost more than
// the digits.
char* PutMilliseconds(char* p, int64_t ms) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  const auto thousandths = static_cast<size_t>(magnitude % 1000);
  uint64_t whole = magnitude / 1000;  // below 10^17
  size_t wholeDigits = 1;
  for (uint64_t limit = 10; wholeDigits < 17 && whole >= limit; limit *= 10) ++wholeDigits;
  if (ms < 0) *p++ = '-';
  char* const end = p + wholeDigits + 4;
  char* q = end;
  *--q = static_cast<char>('0' + thousandths % 10);
  q -= 2;
  std::memcpy(q, kPairs + 2 * (thousandths / 10), 2);
  *--q = '.';
  while (whole >= 100) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * (whole % 100), 2);
    whole /= 100;
  }
  if (whole >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * whole, 2);
  } else {
    *--q = static_cast<char>('0' + whole);
  }
  return end;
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
  size_t Begin;
  size_t Size;
  bool HoldsColon;
};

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
      uint64_t word = 0;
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

// Up to eight bytes of a row from pos, in the low bytes of a word, zeros above.
uint64_t LoadWord(const char* row, size_t size, size_t pos) {
  uint64_t word = 0;
  if (pos + 8 <= size) {
    std::memcpy(&word, row + pos, 8);
  } else if (size >= 8) {
    std::memcpy(&word, row + size - 8, 8);  // the row's last eight bytes, moved down
    word >>= 8 * (pos + 8 - size);
  } else {
    for (size_t i = pos; i < size; ++i) word |= uint64_t{static_cast<unsigned char>(row[i])} << (8 * (i - pos));
  }
  return word;
}

// Whether a row's first twelve bytes hold no comma, as two overlapping words:
// a search by call cost more than the rest of the row's time.
bool NoCommaInFirst12(const char* bytes) {
  constexpr uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, bytes, 8);
  std::memcpy(&tail, bytes + 4, 8);
  return (BytesEqual(head, kCommas) | BytesEqual(tail, kCommas)) == 0;
}

// The row's first cell, as milliseconds where it is a time, else as it
// stands; the size of its text in the row.
size_t PutTimeCell(char*& p, std::string_view row, int32_t fileStartMs) {
  const char* const bytes = row.data();
  const size_t size = row.size();
  // The logger's own time needs no search for its end.
  const bool loggerTime =
      size >= 12 && bytes[2] == ':' && bytes[5] == ':' && (size == 12 || bytes[12] == ',') && NoCommaInFirst12(bytes);
  const size_t timeSize = loggerTime ? 12 : std::min(row.find(','), size);
  const std::string_view time = row.substr(0, timeSize);
  if (loggerTime || time.find(':') != std::string_view::npos) {
    p = PutMilliseconds(p, TimeCellMilliseconds(time, fileStartMs));
  } else {
    p = PutBytes(p, bytes, timeSize);
  }
  return timeSize;
}

// The usual layout takes the first cells of a row, in order: its tuple is
// the row up to its last cell with the time put as milliseconds and every
// comma widened into a cell's end and the next one's start, made in one pass
// over the row's words. False where a data cell holds a colon and so is a
// time to convert; the general way then writes over what was put.
bool AppendLeadingCells(char*& out, std::string_view row, size_t cells, int32_t fileStartMs) {
  constexpr uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
  constexpr uint64_t kColons = 0x3A3A3A3A3A3A3A3Aull;
  const char* const bytes = row.data();
  const size_t size = row.size();
  char* p = out;
  const size_t timeSize = PutTimeCell(p, row, fileStartMs);
  size_t left = cells - 1;  // cells still to end
  if (left == 0) {
    out = Put(p, "\r\nV\r\n");
    return true;
  }
  std::memcpy(p, "\r\nV\r\n0,", 8);  // the eighth byte is overwritten
  p += 7;
  uint64_t colonsSeen = 0;
  for (size_t pos = timeSize + 1; pos < size; pos += 8) {
    const size_t n = std::min<size_t>(8, size - pos);
    const uint64_t word = LoadWord(bytes, size, pos);
    uint64_t commas = BytesEqual(word, kCommas);
    const uint64_t colons = BytesEqual(word, kColons);
    size_t from = 0;  // where the word's part of the current cell begins
    // Each piece is stored as a whole word; what lies past its end is overwritten next.
    while (commas != 0) {
      const auto at = static_cast<size_t>(std::countr_zero(commas)) / 8;
      const uint64_t piece = word >> (8 * from);
      std::memcpy(p, &piece, 8);
      p += at - from;
      if (--left == 0) {
        colonsSeen |= colons & ((commas & (0 - commas)) - 1);
        if (colonsSeen != 0) return false;
        out = Put(p, "\r\nV\r\n");
        return true;
      }
      std::memcpy(p, "\r\nV\r\n0,", 8);
      p += 7;
      from = at + 1;
      commas &= commas - 1;
    }
    colonsSeen |= colons;
    const uint64_t piece = from < 8 ? word >> (8 * from) : 0;
    std::memcpy(p, &piece, 8);
    p += n - from;
  }
  if (colonsSeen != 0) return false;
  // The row ended inside a cell: it ends there, and the cells after it are empty.
  for (; left > 1; --left) {
    std::memcpy(p, "\r\nV\r\n0,", 8);
    p += 7;
  }
  out = Put(p, "\r\nV\r\n");
  return true;
}

}  // namespace

void AppendRowTuple(ByteBuffer& writer, std::string_view row, const Layout& layout, int32_t fileStartMs) {
  const char* bytes = row.data();
  const size_t exported = layout.ExportedSlots.size();
  char* p = writer.Room(16 + exported * (8 + kMillisecondsMax) + row.size());
  // Each cell is "0," text "\r\nV\r\n"; the end of one and the start of the
  // next go in as one store.
  p = Put(p, "-1,0\r\nBOT\r\n");
  if (exported == 0) {
    writer.Advance(p);
    return;
  }
  p = Put(p, "0,");
  // Exactly the first cells, in order: the layout of every tick left as it is.
  if (std::endian::native == std::endian::little && layout.FieldsNeeded == exported &&
      AppendLeadingCells(p, row, exported, fileStartMs)) {
    writer.Advance(p);
    return;
  }
  Cell cells[kChannelSlots];
  SplitFields(row, layout.FieldsNeeded, cells);
  for (size_t n = 0; n < exported; ++n) {
    const Cell& cell = cells[layout.ExportedSlots[n]];
    if (cell.HoldsColon) {
      p = PutMilliseconds(p, TimeCellMilliseconds(row.substr(cell.Begin, cell.Size), fileStartMs));
    } else {
      p = PutBytes(p, bytes + cell.Begin, cell.Size);
    }
    std::memcpy(p, "\r\nV\r\n0,", 8);  // the eighth byte is overwritten or left unused
    p += n + 1 < exported ? 7 : 5;
  }
  writer.Advance(p);
}
