/*
 * Tests how the log reader turns a file's bytes into rows and channels. It covers which lines
 * become rows, how line ends, zero bytes, a byte-order mark and broken UTF-8 are read, how header
 * names fill the channel table, lines that cross the reader's buffer, and the compact index of
 * line ends checked against a plain vector. Most cases go through ReadBytesAsLog, which writes the
 * bytes to a temporary file, reads it with default channels and returns the rows as UTF-16 for
 * comparison with literals.
 */
#include "convert/log_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>

#include "system/utf.h"
#include "support/temp_dir.h"

namespace {

std::u16string Path(const std::string& p) { return Utf8ToUtf16(p); }

// Everything one read leaves behind; Rows holds each of Log.LogRows converted to UTF-16, in order.
struct ReadResult {
  bool Ok = false;
  LogData Log;
  ChannelTable Table;
  std::vector<std::u16string> Rows;
};

// The table gets its defaults before the read, so a case whose log sets no channels can check that
// they are left unchanged.
ReadResult ReadBytesAsLog(const std::string& bytes) {
  TempDir dir;
  const std::string path = dir.File("log.csv");
  WriteBytes(path, bytes);
  ReadResult r;
  ApplyDefaults(r.Table);
  r.Ok = ReadLog(Path(path), r.Log, r.Table);
  for (size_t i = 0; i < r.Log.LogRows.size(); ++i) r.Rows.push_back(Utf8ToUtf16(r.Log.LogRows.Row(i)));
  return r;
}

using TextRows = std::vector<std::u16string>;

// A literal with its zero bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N - 1 drops only the literal's own terminator; zero bytes inside it are kept, where building
  // from a plain const char* would stop at the first one.
  return std::string(literal, N - 1);
}

// Columns is the expected ColumnCount and Rows the expected rows; Name becomes the test's name.
struct LineCase {
  const char* Name;
  std::string Bytes;
  int32_t Columns;
  TextRows Rows;
};

// Lets failure messages show the case's name rather than its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class LogLinesTest : public testing::TestWithParam<LineCase> {};

// The last line is never a row, even when a line end follows it. In ThreeLinesFinalCrLf, a, b and
// c give only a and b. In ExtraEmptyLine, the empty line after c is the last one, so c is kept.
TEST_P(LogLinesTest, UsesEveryLineButTheLast) {
  const LineCase& c = GetParam();
  const ReadResult r = ReadBytesAsLog(c.Bytes);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Log.ColumnCount, c.Columns);
  EXPECT_EQ(r.Rows, c.Rows);
}

// The last argument names each instance after its case, so every Name must be unique and usable as
// a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLinesTest,
    testing::Values(
        LineCase{"Empty", "", 0, {}}, LineCase{"HeaderOnly", "\"Time\",\"RPM\"", 0, {}},
        LineCase{"HeaderOnlyWithLineEnd", "\"Time\",\"RPM\"\r\n", 0, {}},
        LineCase{"OneDataLine", "\"Time\",\"RPM\"\r\n1,2\r\n", 2, {}},
        LineCase{"ThreeLinesFinalCrLf", "\"T\",\"R\"\r\na\r\nb\r\nc\r\n", 2, {u"a", u"b"}},
        LineCase{"ThreeLinesNoFinalEnd", "\"T\",\"R\"\r\na\r\nb\r\nc", 2, {u"a", u"b"}},
        LineCase{"ExtraEmptyLine", "\"T\",\"R\"\r\na\r\nb\r\nc\r\n\r\n", 2, {u"a", u"b", u"c"}},
        LineCase{"LfEnds", "\"T\",\"R\"\na\nb\nc\n\n", 2, {u"a", u"b", u"c"}},
        LineCase{"LoneCrEnds", "\"T\",\"R\"\ra\rb\rc\r\r", 2, {u"a", u"b", u"c"}},
        LineCase{"MixedEnds", "\"T\",\"R\"\ra\nb\r\nc\n\r\n", 2, {u"a", u"b", u"c"}},
        LineCase{"CrCrIsAnEmptyLine", "\"T\",\"R\"\na\r\rb\nz", 2, {u"a", u"", u"b"}},
        LineCase{"LinesBeforeTheHeader", "junk\n\n \"Time\",\"x\"\n\"T\",\"A\",\"B\"\nr\nz", 3, {u"r"}},
        LineCase{"EmptyAndQuotedDataLines", "\"T\",\"A\"\n\n\"T\",\"B\"\nr\nz", 2, {u"", u"\"T\",\"B\"", u"r"}},
        LineCase{"ZeroByteSplitsALine", Bytes("\"T\",\"A\"\na\0b\nz"), 2, {u"a", u"b"}},
        LineCase{"ZeroBytesAtTheEnd", Bytes("\"T\",\"A\"\na\0\0\0"), 2, {u"a", u""}},
        LineCase{"BomHidesAFirstLineHeader", "\xEF\xBB\xBF\"T\",\"A\"\n\"T\",\"A\",\"B\"\nr\nz", 3, {u"r"}},
        LineCase{"StrayBytesBecomeQuestionMarks", "\"T\",\"A\"\n\xB0\x80\xFF\xF8x\nz", 2, {u"????x"}},
        LineCase{"LeadByteTakesALineEnd", "\"T\",\"A\"\na\xC3\nb\nz", 2, {u"a\uFFFDb"}},
        LineCase{
            "ValidCharacters", "\"T\",\"A\"\n\xC2\xB0\xE2\x82\xAC\xF0\x9F\x98\x80\nz", 2, {u"\u00B0\u20AC\U0001F600"}},
        LineCase{"CharacterCutByTheEnd", "\"T\",\"A\"\na\n\xE2\x82", 2, {u"a"}},
        LineCase{"CharacterCutAfterUsedLine", "\"T\",\"A\"\na\nb\xE2", 2, {u"a"}},
        LineCase{"SpaceSeparatedHeader", "\"Time\", \"RPM\"\na\nz", 1, {u"a"}}),
    [](const testing::TestParamInfo<LineCase>& test) { return std::string(test.param.Name); });

// Table[0] is always Time, and Table[k] for k from 1 holds channel k. Two columns both called AFR
// rename the first to Lambda, while three are left as they are.
TEST(LogReader, HeaderRulesNameTheChannels) {
  struct Case {
    std::string Header;
    int32_t Columns;
    std::vector<std::u16string> Names;
  };
  const Case cases[] = {
      {"\"Time\",\"AFR\",\"AFR\"", 3, {u"Lambda", u"AFR"}},
      {"\"Time\",\"AFR\",\"AFR\",\"AFR\"", 4, {u"AFR", u"AFR", u"AFR"}},
      {"\"Time\",\"AFR\",\"AFR2\"", 3, {u"Lambda", u"AFR2"}},
      {"\"Time\",\"RPM\",", 2, {u"RPM\","}},
      {"\"Time\",\"\xB0"
       "C\"",
       2,
       {u"?C"}},
      {"\"T\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\"",
       10,
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}},
      // Columns after the tenth are ignored.
      {"\"T\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\"",
       10,
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}},
  };
  for (const Case& c : cases) {
    // The data lines make 1 a used row and 2 the unused last line.
    const ReadResult r = ReadBytesAsLog(c.Header + "\r\n1\r\n2\r\n");
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Log.ColumnCount, c.Columns) << c.Header;
    int32_t k = 0;
    // Pre-increment starts the comparison at Table[1], after Time.
    for (const std::u16string& name : c.Names) EXPECT_EQ(r.Table[++k].Name, name) << c.Header;
    EXPECT_EQ(r.Table[0].Name, u"Time");
  }
  // The renaming reaches the stored header text and the channel's label too, not just its name.
  const ReadResult afr = ReadBytesAsLog("\"Time\",\"AFR\",\"AFR\"\n1\n");
  EXPECT_EQ(afr.Log.LogHeader, u"\"Time\",\"Lambda\",\"AFR\"");
  EXPECT_EQ(afr.Table[1].Label, u"Lambda");
}

TEST(LogReader, AMissingHeaderLeavesTheDefaults) {
  const ReadResult r = ReadBytesAsLog("no header\nat all\n");
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Log.ColumnCount, 0);
  EXPECT_TRUE(r.Log.LogHeader.empty());
  EXPECT_TRUE(r.Rows.empty());
  EXPECT_TRUE(r.Table[1].Name.empty());
  // With no header found, the default unit stays in place.
  EXPECT_EQ(r.Table[1].Unit, u"Lambda");
}

// Offsets 4080 to 4099 slide each piece across the 4096-byte block boundary, so every piece is
// split there at some offset.
TEST(LogReader, LinesCrossTheBuffer) {
  // Every kind of byte at every place around the ends of the 4096-byte blocks.
  const std::string pieces[] = {"x", "\xC2\xB0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xB0", "\r\n", "\r", "\n"};
  // texts[i] is how pieces[i] reads. The lone 0xB0 becomes "?", and the three line ends add no
  // text.
  const std::u16string texts[] = {u"x", u"\u00B0", u"\u20AC", u"\U0001F600", u"?", u"", u"", u""};
  for (size_t piece = 0; piece < std::size(pieces); ++piece) {
    for (size_t offset = 4080; offset < 4100; ++offset) {
      const std::string header = "\"T\",\"A\"\n";
      const std::string before(offset - header.size(), 'a');
      const ReadResult r = ReadBytesAsLog(header + before + pieces[piece] + "bb\nz");
      const std::u16string expected = std::u16string(before.size(), u'a') + texts[piece];
      // Pieces 5 to 7 are line ends, which split the line into two rows. The final "z" is the
      // unused last line.
      const TextRows rows = piece >= 5 ? TextRows{expected, u"bb"} : TextRows{expected + u"bb"};
      EXPECT_EQ(r.Rows, rows) << "piece " << piece << " at " << offset;
    }
  }
}

// The compact index of line ends against a plain one: short and empty lines,
// blocks wider than 64 KiB, and a wide block after a narrow one; blocks of
// empty lines that turn near or wide, and come after either.
TEST(LogReader, LineEndsKeepEveryLine) {
  // Each inner vector lists line lengths, not positions.
  const std::vector<std::vector<size_t>> logs = {
      std::vector<size_t>(200, 0),
      {1, 70000, 3, 0, 65535, 65536, 2},
      {0, 0, 0, 5, 0, 0},
      {0, 0, 70000, 0, 1},
      [] {
        std::vector<size_t> sizes(64, 3);
        sizes.insert(sizes.end(), 130, 0);
        sizes.push_back(70000);
        sizes.insert(sizes.end(), 100, 0);
        sizes.push_back(9);
        return sizes;
      }(),
      [] {
        std::vector<size_t> sizes;
        for (size_t i = 0; i < 1000; ++i) sizes.push_back(i % 7 == 0 ? 3000 : i % 5);
        return sizes;
      }(),
  };
  for (const auto& sizes : logs) {
    LineEnds ends;
    std::vector<size_t> plain;
    size_t at = 0;
    // Running sums turn lengths into end positions; {1, 70000, 3} gives 1, 70001 and 70004.
    for (const size_t size : sizes) {
      at += size;
      ends.push_back(at);
      plain.push_back(at);
    }
    ASSERT_EQ(ends.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      // A line begins where the one before it ends, and the first line begins at 0.
      ASSERT_EQ(ends.Begin(i), i == 0 ? 0 : plain[i - 1]) << i;
      ASSERT_EQ(ends.End(i), plain[i]) << i;
    }
  }
}

}  // namespace
