#include "convert/dif_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "system/utf.h"
#include "convert/chunk_pipeline.h"
#include "convert/dif_export_fixture.h"
#include "support/row_text.h"
#include "support/temp_dir.h"

namespace {

// Two rows over three columns must match the stored file. The line comparison gives a readable
// diff, and the byte comparison also catches line endings. Progress is a single 2, the end of the
// only file, since no 100th row is reached.
TEST(DifExport, WorkedExampleByteForByte) {
  TempDir dir;
  Export e;
  e.ColumnCount = 3;
  e.Table[1].Name = u"Lambda";
  e.Table[2].Name = u"Engine speed";
  AppendRow(e.Rows, u"12:00:00.250,0.98,850");
  AppendRow(e.Rows, u"12:00:01.750,1.02,900");
  WriteBytes(dir.File("run 1.dif"), "old content");  // an existing file is replaced
  const ExportResult result = e.Run(dir.File("run 1.csv"));
  ASSERT_TRUE(result.Ok);
  EXPECT_EQ(result.Written, std::vector<std::u16string>{U(dir.File("run 1.dif"))});
  EXPECT_EQ(Lines(ReadBytes(dir.File("run 1.dif"))), Lines(ReadBytes(TEST_DATA_DIR "/run 1.dif")));
  EXPECT_TRUE(ReadBytes(dir.File("run 1.dif")) == ReadBytes(TEST_DATA_DIR "/run 1.dif"));
  EXPECT_EQ(e.Progress, std::vector<int64_t>{2});
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"run 1.dif"});  // no temporary left
}

// Up to 65536 rows give one plain log.dif. One row more splits the output into numbered files of
// 65536 rows, the last holding the rest.
TEST(DifExport, SplitsIntoFilesOf65536Rows) {
  struct Case {
    size_t Rows;
    std::vector<std::string> Files;
    std::vector<size_t> Tuples;
  };
  const Case cases[] = {
      {0, {"log.dif"}, {0}},
      {1, {"log.dif"}, {1}},
      {65536, {"log.dif"}, {65536}},
      {65537, {"log_01.dif", "log_02.dif"}, {65536, 1}},
      {131073, {"log_01.dif", "log_02.dif", "log_03.dif"}, {65536, 65536, 1}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Export e;
    e.ColumnCount = 2;
    e.Table[1].Name = u"RPM";
    for (size_t r = 0; r < c.Rows; ++r) {
      // For r = 6100, ms = 62000 gives 00:01:02.000. The padded milliseconds are 1000 + ms % 1000
      // without its leading 1.
      const size_t ms = 1000 + r * 10;  // ten milliseconds a row from 00:00:01
      const std::string t = "00:" + std::string(ms / 60000 < 10 ? "0" : "") + std::to_string(ms / 60000) + ":" +
                            (ms / 1000 % 60 < 10 ? "0" : "") + std::to_string(ms / 1000 % 60) + "." +
                            std::to_string(1000 + ms % 1000).substr(1);
      AppendRow(e.Rows, U(t + "," + std::to_string(r)));
    }
    ASSERT_TRUE(e.Run(dir.File("log.csv")).Ok);
    EXPECT_EQ(FolderEntries(dir.Path()), c.Files) << c.Rows;
    for (size_t f = 0; f < c.Files.size(); ++f) {
      const auto lines = Lines(ReadBytes(dir.File(c.Files[f])));
      EXPECT_EQ(lines[4], "0," + std::to_string(c.Tuples[f] + 12)) << c.Files[f];
      EXPECT_EQ(DataTuples(lines), c.Tuples[f]) << c.Files[f];
      EXPECT_EQ(lines[lines.size() - 2], "-1,0");
      EXPECT_EQ(lines.back(), "EOD");
      // Every data tuple, in log order, its time counted from its file's first row.
      size_t at = 12;
      // Skip the thirteen leading tuples, so that at rests on the "-1,0" opening the first data
      // tuple.
      for (int t = 0; t < 13; ++t) {
        at += 2;
        while (lines[at] != "-1,0") at += 2;
      }
      // Each data tuple spans six lines ("-1,0", "BOT", then two lines for each of two cells), so
      // the number lines are at + 2 and at + 4. Times restart per file: tuple j reads j * 10 ms,
      // so j = 1234 gives 0,12.340. The value keeps the row's global index f * 65536 + j.
      for (size_t j = 0; j < c.Tuples[f]; ++j, at += 6) {
        char time[32];
        std::snprintf(time, sizeof(time), "0,%zu.%03zu", j * 10 / 1000, j * 10 % 1000);
        const std::string value = "0," + std::to_string(f * 65536 + j);
        ASSERT_EQ(lines[at + 2], time) << c.Files[f] << " tuple " << j;
        ASSERT_EQ(lines[at + 4], value) << c.Files[f] << " tuple " << j;
      }
    }
    // Progress: every 100th row over all files, and each file's end, in order.
    std::vector<int64_t> expected;
    // With no rows the single file still reports 0. For 65537 rows the list ends 65500, 65536,
    // 65537: the file end at 65536 is not a multiple of 100, and the last row closes the second
    // file.
    if (c.Rows == 0) expected.push_back(0);
    for (size_t r = 1; r <= c.Rows; ++r) {
      if (r % 100 == 0) expected.push_back(static_cast<int64_t>(r));
      if (r % 65536 == 0 || r == c.Rows) expected.push_back(static_cast<int64_t>(r));
    }
    EXPECT_EQ(e.Progress, expected) << c.Rows;
  }
}

// The batch converter gives each file's rows back to the system once the file
// is written; the files written after read none of them.
TEST(DifExport, GivingBackTheRowsChangesNoByte) {
  // A thousand rows past two full files give three files, the last one short.
  const size_t rows = 2 * kRowsPerFile + 1000;
  const auto exportTo = [&](const TempDir& dir, bool giveBack) {
    Export e;
    e.ColumnCount = 3;
    e.Table[1].Name = u"RPM";
    e.Table[2].Name = u"Boost";
    for (size_t r = 0; r < rows; ++r) {
      const size_t ms = r * 10;
      char line[96];
      std::snprintf(line, sizeof(line), "%02zu:%02zu:%02zu.%03zu,%zu,%zu.%zu", ms / 3600000, ms / 60000 % 60,
                    ms / 1000 % 60, ms % 1000, 800 + r % 5000, r % 3, r % 10);
      AppendRow(e.Rows, U(line));
    }
    DeriveLabels(e.Table, e.ColumnCount);
    ExportOptions options;
    // GiveBack points at the very row list the export reads, yet the bytes must match the run that
    // gives nothing back.
    if (giveBack) options.GiveBack = &e.Rows;
    const std::u16string path = U(dir.File("log.csv"));
    return DifExport({.LogPath = path, .Rows = e.Rows, .ColumnCount = e.ColumnCount, .Table = e.Table, .TupleWidth = 3},
                     {}, options)
        .Ok;
  };
  TempDir kept;
  TempDir givenBack;
  ASSERT_TRUE(exportTo(kept, false));
  ASSERT_TRUE(exportTo(givenBack, true));
  const std::vector<std::string> files = FolderEntries(kept.Path());
  ASSERT_EQ(files, (std::vector<std::string>{"log_01.dif", "log_02.dif", "log_03.dif"}));
  EXPECT_EQ(FolderEntries(givenBack.Path()), files);
  for (const std::string& f : files) EXPECT_TRUE(ReadBytes(kept.File(f)) == ReadBytes(givenBack.File(f))) << f;
}

// Unticked channels leave their columns out: the width, the pattern, the
// device tuple and the data tuples show only the ticked ones.
TEST(DifExport, DisabledChannelsLeaveGaps) {
  struct Case {
    int32_t ColumnCount;
    std::vector<int> Unticked;
    std::u16string Row;
    std::string Width;
    std::string Pattern;
    std::vector<std::string> Devices;  // tuple 2
    std::vector<std::string> Data;     // tuple 13
  };
  // In the first case channel 2 is unticked, so the width is 3. The pattern is a 1 for time and a
  // 2 for each ticked channel, padded with zeros to 97 digits. The device cells name channels 1
  // and 3 as 1:0 and 1:2.
  const Case cases[] = {
      {4,
       {2},
       u"00:00:00.000,a,b,c",
       "0,3",
       "\"122" + std::string(94, '0') + "\"",
       {"1,0|\"From device:\"", "1,0|\"Quarn (Channel 1:0)\"", "1,0|\"Quarn (Channel 1:2)\""},
       {"0,0.000|V", "0,a|V", "0,c|V"}},
      // None ticked: only the time column is left.
      {3,
       {1, 2},
       u"00:00:01.000,1,2",
       "0,1",
       "\"1" + std::string(96, '0') + "\"",
       {"1,0|\"From device:\""},
       {"0,0.000|V"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Export e;
    e.ColumnCount = c.ColumnCount;
    for (const int k : c.Unticked) e.Table[k].Enabled = 0;
    AppendRow(e.Rows, c.Row);
    ASSERT_TRUE(e.Run(dir.File("g.csv")).Ok);
    const auto lines = Lines(ReadBytes(dir.File("g.dif")));
    EXPECT_EQ(lines[7], c.Width) << c.ColumnCount;
    EXPECT_EQ(lines[8], c.Pattern) << c.ColumnCount;
    EXPECT_EQ(Tuple(lines, 2), c.Devices) << c.ColumnCount;
    EXPECT_EQ(Tuple(lines, 13), c.Data) << c.ColumnCount;
  }
}

// With no data channel the leading tuples hold only their labels, but the
// second, which holds its number too.
TEST(DifExport, NoDataChannelEnabled) {
  // Tuples 0 and 2 to 11 hold only their label cell, tuple 1 adds the number 0.000000, and the
  // title tuple names only the time column.
  TempDir dir;
  Export e;
  e.ColumnCount = 3;
  e.Table[1].Enabled = 0;
  e.Table[2].Enabled = 0;
  AppendRow(e.Rows, u"00:00:01.000,1,2");
  ASSERT_TRUE(e.Run(dir.File("n.csv")).Ok);
  const auto lines = Lines(ReadBytes(dir.File("n.dif")));
  EXPECT_EQ(Tuple(lines, 0), std::vector<std::string>{"1,0|\"Input Description\""});
  EXPECT_EQ(Tuple(lines, 1), (std::vector<std::string>{"1,0|\"Stochiometric:\"", "0,0.000000|V"}));
  for (size_t t = 2; t < 12; ++t) EXPECT_EQ(Tuple(lines, t).size(), 1u) << t;
  EXPECT_EQ(Tuple(lines, 12), std::vector<std::string>{"1,0|\"Time(sec)\""});
}

TEST(DifExport, WithoutAHeaderTheTitleTupleIsEmpty) {
  TempDir dir;
  Export e;
  ASSERT_TRUE(e.Run(dir.File("h.csv")).Ok);
  const auto lines = Lines(ReadBytes(dir.File("h.dif")));
  EXPECT_EQ(lines[4], "0,12");
  EXPECT_EQ(lines[7], "0,1");
  EXPECT_TRUE(Tuple(lines, 12).empty());
  EXPECT_EQ(DataTuples(lines), 0u);
  EXPECT_EQ(lines.size(), 12u + 12 * 4 + 2 + 2 + 2);  // labels, "0.000000", the title start, EOD
  EXPECT_EQ(e.Progress, std::vector<int64_t>{0});
}

TEST(DifExport, SampleRangeAndTitles) {
  TempDir dir;
  Export e;
  e.ColumnCount = 8;
  const char16_t* maxes[] = {u"9", u"-3", u"10", u"9.99", u"abc", u"10000", u"$FF"};
  for (int k = 1; k <= 7; ++k) e.Table[k].Max = maxes[k - 1];
  e.Table[1].Name = u"Lambda";  // label equal to unit
  e.Table[2].Name = u"X";
  e.Table[2].Unit = u"";
  e.Table[3].Name = u"";
  e.Table[3].Unit = u"";
  e.Table[4].Name = u"Say \"hi\"";
  e.Table[4].Min = u"not a number";
  AppendRow(e.Rows, u"00:00:00.000");
  ASSERT_TRUE(e.Run(dir.File("s.csv")).Ok);
  const auto lines = Lines(ReadBytes(dir.File("s.dif")));
  // Cell k is channel k. The maxes 9, -3, 9.99 and abc give 1024, while 10, 10000 and $FF give
  // 4096, as does channel 8 with its default.
  EXPECT_EQ(Tuple(lines, 8), (std::vector<std::string>{"1,0|\"equiv(Sample):\"", "0,1024|V", "0,1024|V", "0,4096|V",
                                                       "0,1024|V", "0,1024|V", "0,4096|V", "0,4096|V"}));
  // A title is the label with its unit in parentheses, unless the label equals the unit. An empty
  // unit still gives "X ()", and an empty name and unit give an empty title.
  const auto titles = Tuple(lines, 12);
  EXPECT_EQ(titles[1], "1,0|\"Lambda\"");
  EXPECT_EQ(titles[2], "1,0|\"X ()\"");
  EXPECT_EQ(titles[3], "1,0|\"\"");
  EXPECT_EQ(titles[4], "1,0|\"Say_\"hi\" (degC)\"");  // quotes are written as they stand
  // Channel 4's Min, which is not a number, is written in tuple 5 as it stands.
  EXPECT_EQ(Tuple(lines, 5)[4], "0,not a number|V");
  // Cells beyond the end of a row are empty number cells.
  EXPECT_EQ(Tuple(lines, 13)[7], "0,|V");
}

TEST(DifExport, TimeConversion) {
  struct Case {
    std::vector<std::u16string> Rows;
    std::vector<std::string> Cells;  // cell 0 of each row, or cell 1 when given a data column
    int Column;
  };
  const Case cases[] = {
      {{u"23:59:59.900,1", u"00:00:00.100,2"}, {"0,0.000", "0,-86399.800"}, 0},
      {{u"12:00:00.250,x", u"12:00:00.250,12:00:01.000"}, {"0,x", "0,0.750"}, 1},
      {{u"12:00:00.250,x", u"12:00:00.250,a:b"}, {"0,x", "0,-43201.250"}, 1},  // -1 s and 0 ms
      {{u"12:00:00,1", u"12:00:01,2"}, {"0,0.000", "0,1.000"}, 0},             // ",1" as milliseconds
      {{u"garbage,1", u"12:00:00.000,2"}, {"0,garbage", "0,43201.000"}, 0},    // a start of -1 s
      // Non-ASCII characters where the time's pieces are read.
      {{u"\u00B012:00:00.500,1", u"1\u00B0:00:00.500,1"}, {"0,0.000", "0,0.000"}, 0},
      {{u"12:00:00.000,1", u"12:00:01.5\u00B00,1"}, {"0,0.000", "0,1.005"}, 0},
      // Every width of the seconds, on both sides of the file's start.
      {{u"00:00:10.000,1", u"00:00:10.009,1", u"00:00:19.999,1", u"00:00:20.000,1", u"00:01:49.999,1",
        u"00:01:50.000,1", u"23:59:59.999,1", u"00:00:09.999,1", u"00:00:00.000,1"},
       {"0,0.000", "0,0.009", "0,9.999", "0,10.000", "0,99.999", "0,100.000", "0,86389.999", "0,-0.001", "0,-10.000"},
       0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Export e;
    e.ColumnCount = 2;
    for (const auto& r : c.Rows) AppendRow(e.Rows, r);
    ASSERT_TRUE(e.Run(dir.File("t.csv")).Ok);
    const auto lines = Lines(ReadBytes(dir.File("t.dif")));
    for (size_t r = 0; r < c.Rows.size(); ++r) {
      EXPECT_EQ(Tuple(lines, 13 + r)[static_cast<size_t>(c.Column)], c.Cells[r] + "|V") << Utf16ToUtf8(c.Rows[r]);
    }
  }
}

TEST(DifExport, FileNumbersGrowPast99) {
  // 99 * 65536 + 1 rows need 100 files. Numbers are padded to two digits and grow to three at 100.
  const auto names = ExportFileNames(u"/d/x.csv", 99 * 65536 + 1);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names[0], u"/d/x_01.dif");
  EXPECT_EQ(names[98], u"/d/x_99.dif");
  EXPECT_EQ(names[99], u"/d/x_100.dif");

  TempDir dir;
  Export e;  // no header: rows are counted, no cells written
  // Only the number of entries in Ends matters for the split.
  for (size_t r = 0; r < 99 * 65536 + 1; ++r) e.Rows.Ends.push_back(0);
  ASSERT_TRUE(e.Run(dir.File("x.csv")).Ok);
  const auto entries = FolderEntries(dir.Path());
  ASSERT_EQ(entries.size(), 100u);
  // x_100.dif holds the one leftover row, so its count is 1 + 12 = 13. x_10.dif is full, so its
  // count is 65536 + 12 = 65548.
  EXPECT_EQ(Lines(ReadBytes(dir.File("x_100.dif")))[4], "0,13");
  EXPECT_EQ(Lines(ReadBytes(dir.File("x_10.dif")))[4], "0,65548");
}

}  // namespace
