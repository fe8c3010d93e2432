// Several logs in one run: the first one's window, every log converted with its table.
#include "app/several_logs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/stage_driver.h"
#include "app/window_layout.h"
#include "system/temp_file.h"
#include "system/utf.h"
#include "support/convert_log.h"
#include "support/fault_plan.h"
#include "support/temp_dir.h"

namespace {

const std::vector<std::string> kColumns = {"Lambda", "Engine speed", "Boost"};

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

// The window's table as a user left it: a channel renamed, one not exported.
void AsTheUserLeftIt(ChannelTable& table) {
  table[1].Name = u"Air fuel";
  table[2].Enabled = 0;
}

TEST(SeveralLogs, TheFirstLogThatCanBeReadOpensTheWindow) {
  TempDir dir;
  const std::string good = WriteLog(dir, "good.csv", kColumns, 2);
  const std::string later = WriteLog(dir, "later.csv", kColumns, 2);
  ProgramState state;
  ASSERT_TRUE(OpenLogs(state, {U(dir.File("missing.csv")), U(good), U(later)}));
  EXPECT_EQ(state.LogPath, U(good));
  EXPECT_EQ(state.Table[2].Name, u"Engine speed");
  EXPECT_EQ(state.MoreLogs, std::vector<std::u16string>{U(later)});
  ASSERT_EQ(state.LeftOut.size(), 1u);
  EXPECT_EQ(state.LeftOut[0].File, U(dir.File("missing.csv")));
  EXPECT_TRUE(state.LeftOut[0].Reason.starts_with(u"cannot be read: ")) << Utf16ToUtf8(state.LeftOut[0].Reason);

  ProgramState none;
  EXPECT_FALSE(OpenLogs(none, {U(dir.File("a.csv")), U(dir.File("b.csv"))}));
  EXPECT_EQ(none.LeftOut.size(), 2u);
}

TEST(SeveralLogs, EachLogIsConvertedAsAloneWithTheFirstOnesTable) {
  TempDir dir;
  TempDir alone;
  const std::string first = WriteLog(dir, "first.csv", kColumns, 3);
  const std::string other = WriteLog(dir, "other.csv", {"A", "B"}, 3);
  const std::string renamed = WriteLog(dir, "renamed.csv", {"Lambda", "RPM", "Boost"}, 3);
  const std::string second = WriteLog(dir, "second.csv", kColumns, 70000);  // two files
  const std::string third = WriteLog(dir, "third.csv", kColumns, 1);
  const std::string gone = dir.File("gone.csv");
  WriteLog(alone, "second.csv", kColumns, 70000);
  WriteLog(alone, "third.csv", kColumns, 1);

  ProgramState state;
  ASSERT_TRUE(OpenLogs(state, {U(first), U(other), U(gone), U(second), U(renamed), U(third)}));
  AsTheUserLeftIt(state.Table);
  std::vector<int32_t> positions;
  const std::vector<LogProblem> problems =
      ExportAllLogs(state, [&](int32_t position) { positions.push_back(position); });

  // Left out: other columns, other names, a log that went; in the order given.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].File, U(other));
  EXPECT_EQ(problems[0].Reason, u"its columns are not those of first.csv");
  EXPECT_EQ(problems[1].File, U(gone));
  EXPECT_TRUE(problems[1].Reason.starts_with(u"cannot be read: "));
  EXPECT_EQ(problems[2].File, U(renamed));
  EXPECT_FALSE(FileExists(dir.File("other.dif")));
  EXPECT_FALSE(FileExists(dir.File("renamed.dif")));
  EXPECT_EQ(NotConvertedMessage(state, problems),
            u"Not everything was converted:\n\n" + U(other) + u": its columns are not those of first.csv\n" + U(gone) +
                u": " + problems[1].Reason + u"\n" + U(renamed) + u": its columns are not those of first.csv");

  // Every other log's files are those a run with that log alone writes.
  EXPECT_NE(ReadBytes(dir.File("first.dif")).find("\"Air_fuel (Lambda)\""), std::string::npos);
  for (const char* log : {"second.csv", "third.csv"}) {
    ProgramState single;
    ASSERT_TRUE(OpenLog(single, U(alone.File(log))));
    AsTheUserLeftIt(single.Table);
    ASSERT_TRUE(ExportTable(single, {}).Ok);
  }
  for (const char* name : {"second_01.dif", "second_02.dif", "third.dif"}) {
    EXPECT_TRUE(ReadBytes(dir.File(name)) == ReadBytes(alone.File(name))) << name;
  }

  // The bar runs once over all six logs, and ends full.
  EXPECT_EQ(ProgressMaximum(state), 6000);
  ASSERT_FALSE(positions.empty());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back(), 6000);
}

TEST(SeveralLogs, ALaterLogNeverReplacesAFileOfTheRun) {
  TempDir dir;
  TempDir alone;
  ProgramState state;
  ASSERT_TRUE(OpenLogs(state, {U(WriteLog(dir, "a.csv", {"A"}, 2)), U(WriteLog(dir, "a.txt", {"A"}, 5))}));
  const std::vector<LogProblem> problems = ExportAllLogs(state, {});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].File, U(dir.File("a.dif")));
  EXPECT_TRUE(problems[0].Reason.starts_with(u"could not be written: ")) << Utf16ToUtf8(problems[0].Reason);
  ASSERT_TRUE(ConvertAsTheProgram(WriteLog(alone, "a.csv", {"A"}, 2)).Ok);
  EXPECT_TRUE(ReadBytes(dir.File("a.dif")) == ReadBytes(alone.File("a.dif")));  // the first log's
}

TEST(SeveralLogs, StatusFieldAndMessages) {
  ProgramState one;
  one.LogPath = u"/card/LOG 1.csv";
  EXPECT_EQ(StatusText(one), u"LOG 1.csv");
  EXPECT_EQ(StatusToolTip(one), u"LOG 1.csv");
  EXPECT_EQ(ProgressMaximum(one), 1);
  // One log's one failed file keeps its message of ever.
  EXPECT_EQ(NotConvertedMessage(one, {{u"/card/LOG 1.dif", u"could not be written: Disk full"}}),
            ExportFailureMessage(u"/card/LOG 1.dif", u"Disk full"));

  ProgramState three;
  three.LogPath = one.LogPath;
  three.MoreLogs = {u"/card/LOG 2.csv", u"C:\\logs\\LOG 3.csv"};
  EXPECT_EQ(StatusText(three), u"LOG 1.csv + 2 more");
  EXPECT_EQ(StatusToolTip(three), u"/card/LOG 1.csv\n/card/LOG 2.csv\nC:\\logs\\LOG 3.csv");
  EXPECT_EQ(NotConvertedMessage(three, {{u"/card/LOG 1_01.dif", u"could not be written: Disk full"}}),
            u"Not everything was converted:\n\n/card/LOG 1_01.dif: could not be written: Disk full");
}

// The stages with logs from the command line or the dialog, and a window that converts at once.
struct Started {
  bool WindowShown = false;
  std::vector<std::u16string> Messages;
};

Started Start(const TempDir& dir, const std::vector<std::u16string>& given, const std::vector<std::u16string>& chosen) {
  Started run;
  Frontend frontend;
  frontend.ChooseLogs = [&] { return chosen; };
  frontend.ShowMessage = [&](const std::u16string& message) { run.Messages.push_back(message); };
  frontend.RunWindow = [&](ProgramState& state) {
    run.WindowShown = true;
    const std::vector<LogProblem> problems = ExportAllLogs(state, {});
    if (!problems.empty()) run.Messages.push_back(NotConvertedMessage(state, problems));
    return true;
  };
  RunStages(frontend, U(dir.File("quarn2dif.ini")), given);
  return run;
}

TEST(SeveralLogs, LogsThatCannotBeReadAreNamedWhereverTheyCameFrom) {
  TempDir dir;
  const std::u16string missing = U(dir.File("missing.csv"));
  const std::u16string good = U(WriteLog(dir, "good.csv", kColumns, 2));

  Started alone = Start(dir, {missing}, {});
  EXPECT_FALSE(alone.WindowShown);
  ASSERT_EQ(alone.Messages.size(), 1u);
  EXPECT_TRUE(alone.Messages[0].starts_with(u"The log could not be read:\n" + missing + u"\n\n"))
      << Utf16ToUtf8(alone.Messages[0]);
  EXPECT_FALSE(FileExists(dir.File("quarn2dif.ini")));

  Started withOthers = Start(dir, {missing, good}, {});
  EXPECT_TRUE(withOthers.WindowShown);
  ASSERT_EQ(withOthers.Messages.size(), 1u);  // at the end, with everything else not converted
  EXPECT_TRUE(
      withOthers.Messages[0].starts_with(u"Not everything was converted:\n\n" + missing + u": cannot be read: "));
  EXPECT_TRUE(FileExists(dir.File("good.dif")));

  Started chosen = Start(dir, {}, {missing});
  EXPECT_FALSE(chosen.WindowShown);
  ASSERT_EQ(chosen.Messages.size(), 1u);
  EXPECT_TRUE(chosen.Messages[0].starts_with(u"The log could not be read:\n" + missing + u"\n\n"));

  Started severalChosen = Start(dir, {}, {missing, U(dir.File("gone.csv"))});
  EXPECT_FALSE(severalChosen.WindowShown);
  ASSERT_EQ(severalChosen.Messages.size(), 1u);
  EXPECT_TRUE(severalChosen.Messages[0].starts_with(u"Not everything was converted:\n\n" + missing));
}

// A read that fails after the first block: the rows after it are unknown, so
// the log is not converted, and the message names it and the system's error.
TEST(SeveralLogs, ALogWhoseReadFailsMidwayIsNamedAndNotConverted) {
  TempDir dir;
  const std::u16string broken = U(WriteLog(dir, "broken.csv", kColumns, 20000));  // several reads of 64 KiB
  const std::u16string good = U(WriteLog(dir, "good.csv", kColumns, 2));
#ifdef _WIN32
  const Fault readError{Fault::Kind::Error, ERROR_CRC};
#else
  const Fault readError{Fault::Kind::Error, EIO};
#endif
  {
    FaultPlan plan;
    plan.FailAt(SystemCall::Read, 2, readError);
    const Started alone = Start(dir, {broken}, {});
    EXPECT_TRUE(plan.Struck());
    EXPECT_FALSE(alone.WindowShown);
    ASSERT_EQ(alone.Messages.size(), 1u);
    EXPECT_TRUE(alone.Messages[0].starts_with(u"The log could not be read:\n" + broken + u"\n\n"))
        << Utf16ToUtf8(alone.Messages[0]);
  }
  EXPECT_FALSE(FileExists(dir.File("broken.dif")));
  EXPECT_FALSE(FileExists(dir.File("quarn2dif.ini")));
  {
    // Its turn comes after the first log, which is read whole (two reads) and
    // exported (its folder listed, one): its second read is the one that fails.
    // Who this process is, the export learns once, with reads of its own.
    ThisProcessOwner();
    FaultPlan plan;
    plan.FailAt(SystemCall::Read, 5, readError);
    const Started second = Start(dir, {good, broken}, {});
    EXPECT_TRUE(plan.Struck());
    ASSERT_EQ(second.Messages.size(), 1u);
    EXPECT_TRUE(second.Messages[0].starts_with(u"Not everything was converted:\n\n" + broken + u": cannot be read: "))
        << Utf16ToUtf8(second.Messages[0]);
  }
  EXPECT_TRUE(FileExists(dir.File("good.dif")));
  EXPECT_FALSE(FileExists(dir.File("broken.dif")));
}

// The settings file the window program cannot save, or will not read, is
// named in a message; the run goes on with what it has.
TEST(SeveralLogs, ASettingsFileNotSavedOrLeftAloneIsNamed) {
  TempDir dir;
  const std::u16string log = U(WriteLog(dir, "run.csv", kColumns, 2));
  {
    FaultPlan plan;
#ifdef _WIN32
    plan.FailAt(SystemCall::Rename, 2, Fault{Fault::Kind::Error, ERROR_DISK_FULL});  // the export's, then the save's
#else
    plan.FailAt(SystemCall::Rename, 2, Fault{Fault::Kind::Error, ENOSPC});
#endif
    const Started run = Start(dir, {log}, {});
    EXPECT_TRUE(plan.Struck());
    ASSERT_EQ(run.Messages.size(), 1u);
    EXPECT_TRUE(run.Messages[0].starts_with(u"The settings could not be saved:\n" + U(dir.File("quarn2dif.ini"))))
        << Utf16ToUtf8(run.Messages[0]);
  }
  EXPECT_FALSE(FileExists(dir.File("quarn2dif.ini")));

  const std::string large = "; " + std::string(2 << 20, 'x') + "\n[Channel1]\nName = kept\n";
  WriteBytes(dir.File("quarn2dif.ini"), large);
  const Started run = Start(dir, {log}, {});
  EXPECT_TRUE(run.WindowShown);
  ASSERT_EQ(run.Messages.size(), 1u);
  EXPECT_TRUE(run.Messages[0].starts_with(u"The settings file is left alone, and the defaults are used:\n"))
      << Utf16ToUtf8(run.Messages[0]);
  EXPECT_EQ(ReadBytes(dir.File("quarn2dif.ini")), large);
}

}  // namespace
