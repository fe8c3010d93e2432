/*
 * Tests the settings file format through a load followed by a save. A first run writes a fixed
 * file. An edited file is read into the table and written back in one normal form: a mark, CRLF
 * ends, "key = value", trimmed values and "; " comments. Lines the program does not know keep
 * their places. LoadAndSave runs each case in a fresh temporary folder and reports both the table
 * as loaded and the file's bytes after the save.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <optional>

#include "system/utf.h"
#include "settings/channel_settings.h"
#include "support/start_table.h"
#include "support/temp_dir.h"
#include "system/program_path.h"

namespace {

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

// Result of one load-and-save: the table as loaded, and the file after the save.
struct SaveRun {
  ChannelTable Table = StartTable();
  std::string Written;  // the file after the save
  bool FileExists = false;
};

// Loads the file (when given) for a log of columnCount columns, then saves.
SaveRun LoadAndSave(const std::optional<std::string>& fileBytes, int32_t columnCount = 4) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  if (fileBytes) WriteBytes(path, *fileBytes);
  SaveRun run;
  SettingsStore store;
  LoadChannelSettings(store, U(path), run.Table, columnCount);
  // The save may touch the table, so the loaded copy is put back at the end and checks see only
  // what the load read.
  const ChannelTable loaded = run.Table;
  SaveChannelSettings(store, run.Table, columnCount);
  run.Table = loaded;
  // ReadBytes gives an empty string for a missing file, so FileExists is what tells a missing file
  // from an empty one.
  run.FileExists = FileExists(path);
  run.Written = ReadBytes(path);
  return run;
}

TEST(SettingsFile, FirstRunByteForByte) {
  const SaveRun run = LoadAndSave(std::nullopt);
  EXPECT_EQ(run.Written, ReadBytes(TEST_DATA_DIR "/first_run.ini"));
  // The size is pinned as well, so any change to the fixture shows up here too.
  EXPECT_EQ(run.Written.size(), 287u);
}

TEST(SettingsFile, EditedFileByteForByte) {
  const SaveRun run = LoadAndSave(ReadBytes(TEST_DATA_DIR "/edited_before.ini"));
  EXPECT_EQ(run.Table[1].Name, u"Lambda 1");
  EXPECT_EQ(run.Table[1].Color, 255);
  EXPECT_EQ(run.Table[1].Unit, u"Lambda");
  EXPECT_EQ(run.Table[2].Name, u"Engine speed");
  EXPECT_EQ(run.Written, ReadBytes(TEST_DATA_DIR "/edited_after.ini"));
}

// An empty file, a file holding only the mark, and a file of blank lines all load as no entries
// and save as a first run.
TEST(SettingsFile, EmptyFilesReadAsNoEntries) {
  const std::string firstRun = ReadBytes(TEST_DATA_DIR "/first_run.ini");
  EXPECT_EQ(LoadAndSave("").Written, firstRun);
  EXPECT_EQ(LoadAndSave("\xEF\xBB\xBF").Written, firstRun);
  EXPECT_EQ(LoadAndSave("\n\r\n  \t\n").Written, firstRun);
}

enum class ChannelField { Enabled, Name, Unit, Color };

struct SyntaxCase {
  const char* Name;
  std::string File;
  ChannelField Field;
  std::u16string Value;  // slot 1's field after the load
  std::string Written;   // a stretch of the saved file
};

// Lets gtest print a case by its name, not by its raw fields.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.Name; }

class SettingsSyntaxTest : public testing::TestWithParam<SyntaxCase> {};

// Each case checks slot 1's chosen field after the load, then checks that the saved file contains
// the expected stretch and starts with the mark and a blank CRLF line.
TEST_P(SettingsSyntaxTest, ReadsAndWritesBack) {
  const SyntaxCase& c = GetParam();
  const SaveRun run = LoadAndSave(c.File);
  const Channel& slot = run.Table[1];
  std::u16string value;
  switch (c.Field) {
    case ChannelField::Enabled:
      value = U(std::to_string(slot.Enabled));
      break;
    case ChannelField::Name:
      value = slot.Name;
      break;
    case ChannelField::Unit:
      value = slot.Unit;
      break;
    case ChannelField::Color:
      value = U(std::to_string(slot.Color));
      break;
  }
  // Compared as UTF-8 so that a failure prints readable text.
  EXPECT_EQ(Utf16ToUtf8(value), Utf16ToUtf8(c.Value));
  EXPECT_NE(run.Written.find(c.Written), std::string::npos) << testing::PrintToString(run.Written);
  EXPECT_EQ(run.Written.substr(0, 5), "\xEF\xBB\xBF\r\n");
}

// Cases as the table shows them. A value with letters after its digits keeps the digits ("255abc"
// gives 255). "yes", "#FF0000", "- 5" and "0x1F" each give 0. For a duplicate group or key, the
// first one is read, and missing keys are added to that first group. "[ Channel1 ]" is not read as
// Channel1, so a new [Channel1] group is added after it. A lone byte that is not UTF-8 is read as
// Latin-1 and written back as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSyntaxTest,
    testing::Values(
        SyntaxCase{"CommentWithSpace", "; note\n[Channel1]\n", ChannelField::Name, u"Lambda",
                   "\r\n; note\r\n[Channel1]\r\n"},
        SyntaxCase{"CommentWithoutSpace", ";note\n;  two\n", ChannelField::Name, u"Lambda", "; note\r\n;  two\r\n"},
        SyntaxCase{"SpacesInsideBrackets", "[ Channel1 ]\nName = X\n", ChannelField::Name, u"Lambda",
                   "[ Channel1 ]\r\nName = X\r\n\r\n[Channel1]\r\nEnabled = 1\r\nName = Lambda\r\n"},
        SyntaxCase{"GroupAndKeyIgnoreCase", "[CHANNEL1]\nENABLED = 0\n", ChannelField::Enabled, u"0",
                   "[CHANNEL1]\r\nEnabled = 0\r\nName = Lambda\r\n"},
        SyntaxCase{"KeyWithoutEquals", "[Channel1]\nUnit\n", ChannelField::Unit, u"", "\r\nUnit = \r\n"},
        SyntaxCase{"EmptyValue", "[Channel1]\nUnit =\n", ChannelField::Unit, u"", "\r\nUnit = \r\n"},
        SyntaxCase{"ValueTrimmed", "[Channel1]\nName =   Engine speed  \n", ChannelField::Name, u"Engine speed",
                   "\r\nName = Engine speed\r\n"},
        SyntaxCase{"IntegerWithoutDigits", "[Channel1]\nEnabled = yes\n", ChannelField::Enabled, u"0",
                   "Enabled = 0\r\n"},
        SyntaxCase{"HashColour", "[Channel1]\nColor = #FF0000\n", ChannelField::Color, u"0", "Color = 0\r\n"},
        SyntaxCase{"DigitsThenLetters", "[Channel1]\nColor = 255abc\n", ChannelField::Color, u"255", "Color = 255\r\n"},
        SyntaxCase{"SignedInteger", "[Channel1]\nColor = -5\n", ChannelField::Color, u"-5", "Color = -5\r\n"},
        SyntaxCase{"SignApart", "[Channel1]\nColor = - 5\n", ChannelField::Color, u"0", "Color = 0\r\n"},
        SyntaxCase{"NoHex", "[Channel1]\nColor = 0x1F\n", ChannelField::Color, u"0", "Color = 0\r\n"},
        SyntaxCase{"DuplicateGroups", "[Channel1]\nName = A\n[Channel1]\nName = B\n", ChannelField::Name, u"A",
                   "[Channel1]\r\nName = A\r\nEnabled = 1\r\nUnit = Lambda\r\nColor = 14418139\r\nMin = 0.6\r\n"
                   "Max = 1.5\r\n\r\n[Channel1]\r\nName = B\r\n\r\n[Channel2]"},
        SyntaxCase{"DuplicateKeys", "[Channel1]\nName = A\nName = B\n", ChannelField::Name, u"A",
                   "Name = A\r\nName = B\r\nEnabled = 1\r\n"},
        SyntaxCase{"CommentEndsAGroup", "[Channel1]\nName = A\n; end\n[Channel2]\n", ChannelField::Name, u"A",
                   "Name = A\r\n; end\r\nEnabled = 1\r\n"},
        SyntaxCase{"CrLineEnds", "[Channel1]\rUnit = cr\r\r", ChannelField::Unit, u"cr", "Unit = cr\r\n"},
        SyntaxCase{"CrLfLineEnds", "[Channel1]\r\nUnit\r\n", ChannelField::Unit, u"", "Unit = \r\n"},
        SyntaxCase{"LatinOne",
                   "[Channel1]\nUnit = \xB0"
                   "C\n",
                   ChannelField::Unit, u"\u00B0C",
                   "Unit = \xC2\xB0"
                   "C\r\n"},
        SyntaxCase{"Utf8AfterMark",
                   "\xEF\xBB\xBF[Channel1]\nUnit = \xC2\xB0"
                   "C\n",
                   ChannelField::Unit, u"\u00B0C",
                   "Unit = \xC2\xB0"
                   "C\r\n"},
        SyntaxCase{"SemicolonAndEqualsInValues", "[Channel1]\nName = a;b\nUnit = a=b\n", ChannelField::Unit, u"a=b",
                   "Name = a;b\r\nUnit = a=b\r\n"},
        SyntaxCase{"OtherLinesKeepTheirPlaces", "A=1\n;x\n[x\n  [Channel9] after\n\tfoo\n=v\n", ChannelField::Name,
                   u"Lambda",
                   "\xEF\xBB\xBF\r\nA = 1\r\n; x\r\n[x]\r\n\r\n[Channel9]\r\nfoo = \r\n = v\r\n\r\n[Channel1]"}),
    [](const testing::TestParamInfo<SyntaxCase>& test) { return std::string(test.param.Name); });

TEST(SettingsFile, ParseAndWriteAgree) {
  // Six entries come out: top, the comment, G, k, the empty key, and H, whose trailing text is
  // dropped.
  const std::vector<SettingsEntry> entries = ParseSettings("top = 1\n; c\n[G]\n k = v  \n=\n[H] x\n");
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[3].Name, u"k");
  EXPECT_EQ(entries[3].Value, u"v  ");  // trailing blanks stay in the stored value
  const std::string bytes = SettingsFileBytes(entries);
  // The written form is a fixed point: parsing these bytes and writing them again gives the same
  // bytes.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF\r\ntop = 1\r\n; c\r\n[G]\r\nk = v  \r\n = \r\n\r\n[H]\r\n");
  EXPECT_EQ(SettingsFileBytes(ParseSettings(bytes)), bytes);
}

TEST(SettingsFile, NoDataColumnWritesNothing) {
  // With 0 columns or only Time there is no data column. Then no file is created, and an existing
  // one is left byte for byte as it was.
  for (int32_t columns : {0, 1}) {
    const SaveRun missing = LoadAndSave(std::nullopt, columns);
    EXPECT_FALSE(missing.FileExists) << columns;
    const std::string old = "; untouched\n[Channel1]\nName=x";
    EXPECT_EQ(LoadAndSave(old, columns).Written, old) << columns;
  }
  // Two columns is the smallest count that saves.
  EXPECT_TRUE(LoadAndSave(std::nullopt, 2).FileExists);
}

// Where no file was found at the load, the save creates one only where
// still nothing stands.
TEST(SettingsFile, AFileThatAppearedDuringTheRunIsLeftAlone) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, U(path), table, 4);
  // Absent records that no file stood at the load, and the save holds to that.
  ASSERT_EQ(store.Mode, SettingsMode::Absent);
  WriteBytes(path, "; written by hand meanwhile\n");
  // A file now stands where none was found, so the save fails and writes nothing beside it either.
  EXPECT_FALSE(SaveChannelSettings(store, table, 4));
  EXPECT_EQ(ReadBytes(path), "; written by hand meanwhile\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"quarn2dif.ini"});
}

TEST(SettingsFile, PathBesideTheProgram) {
  // The extension, when there is one, is replaced by ".ini" ("logconv.exe" becomes "logconv.ini");
  // otherwise ".ini" is appended.
  EXPECT_EQ(SettingsPath(u"/opt/tools/quarn2dif"), u"/opt/tools/quarn2dif.ini");
  EXPECT_EQ(SettingsPath(u"C:\\Tools\\logconv.exe"), u"C:\\Tools\\logconv.ini");
  // ProgramPath names the running test binary itself.
  const std::u16string self = ProgramPath();
#ifdef _WIN32
  EXPECT_EQ(self.substr(self.find_last_of(u"/\\") + 1), u"settings_tests.exe");
#else
  EXPECT_EQ(self.substr(self.rfind(u'/') + 1), u"settings_tests");
#endif
}

}  // namespace
