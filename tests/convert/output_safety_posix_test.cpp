// What an export may replace: only files its user could have written by hand,
// never the log it reads, and nothing of its own is left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/program_state.h"
#include "system/path_text.h"
#include "system/utf.h"
#include "system/temp_file.h"
#include "support/convert_log.h"
#include "support/temp_dir.h"

namespace {

ExportResult Convert(const std::string& log) { return ConvertAsTheProgram(log); }

std::string LogBytes(int rows) {
  std::string bytes = "\"Time\",\"Lambda\"\n";
  for (int r = 0; r < rows; ++r) bytes += "12:00:00.000,0.98\n";
  return bytes + "12:00:01.000,1.0";  // the last line is never used
}

struct LogItselfCase {
  const char* Name;
  void (*SetUp)(const TempDir& dir);  // leaves the log's bytes in out.dif
  const char* Log;                    // the name the log is read by
};

void PrintTo(const LogItselfCase& c, std::ostream* os) { *os << c.Name; }

class NeverReplacesTheLog : public testing::TestWithParam<LogItselfCase> {};

TEST_P(NeverReplacesTheLog, WhateverItsName) {
  TempDir dir;
  WriteBytes(dir.File("out.dif"), LogBytes(3));
  GetParam().SetUp(dir);
  const auto before = FolderEntries(dir.Path());
  const ExportResult result = Convert(dir.File(GetParam().Log));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.FailedFile, PathText(dir.File("out.dif")));
  EXPECT_EQ(result.Reason, u"the output would replace the log itself");
  EXPECT_EQ(ReadBytes(dir.File("out.dif")), LogBytes(3));
  EXPECT_EQ(FolderEntries(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NeverReplacesTheLog,
    testing::Values(LogItselfCase{"the log named .dif", [](const TempDir&) {}, "out.dif"},
                    LogItselfCase{"a symbolic link to it",
                                  [](const TempDir& d) { ASSERT_EQ(symlink("out.dif", d.File("out.csv").c_str()), 0); },
                                  "out.csv"},
                    LogItselfCase{"a hard link to it",
                                  [](const TempDir& d) {
                                    ASSERT_EQ(link(d.File("out.dif").c_str(), d.File("out.csv").c_str()), 0);
                                  },
                                  "out.csv"}));

// An old export is replaced only where its user could write it, and the new
// file keeps the old one's permissions.
TEST(OutputSafety, AnOldExportKeepsItsPermissionsOrIsNotReplaced) {
  struct Case {
    mode_t Mode;
    bool Replaced;
  };
  for (const Case c : {Case{0600, true}, Case{0664, true}, Case{0444, false}, Case{0400, false}}) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const int code = RunAsUser([&] {
      umask(022);
      WriteBytes(dir.File("run.csv"), LogBytes(2));
      WriteBytes(dir.File("run.dif"), "old");
      if (chmod(dir.File("run.dif").c_str(), c.Mode) != 0) return 10;
      const ExportResult result = Convert(dir.File("run.csv"));
      if (result.Ok != c.Replaced) return 11;
      if (!c.Replaced && result.Reason != u"Permission denied") return 12;
      struct stat st {};
      if (stat(dir.File("run.dif").c_str(), &st) != 0 || (st.st_mode & 07777) != c.Mode) return 13;
      return 0;
    });
    EXPECT_EQ(code, 0) << std::oct << c.Mode;
    EXPECT_EQ(ReadBytes(dir.File("run.dif")) == "old", !c.Replaced) << std::oct << c.Mode;
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"run.csv", "run.dif"}));
  }
}

TEST(OutputSafety, SomethingThatIsNoFileIsNotReplaced) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  ASSERT_EQ(mkfifo(dir.File("run.dif").c_str(), 0600), 0);
  const ExportResult result = Convert(dir.File("run.csv"));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Reason, u"not a regular file");
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("run.dif").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// File names of 255 bytes are legal, and so are their exports.
TEST(OutputSafety, EveryLegalNameCanBeWritten) {
  TempDir dir;
  const std::string single = std::string(251, 's');
  WriteBytes(dir.File(single + ".csv"), LogBytes(1));
  const ExportResult one = Convert(dir.File(single + ".csv"));
  EXPECT_TRUE(one.Ok) << Utf16ToUtf8(one.Reason);
  EXPECT_TRUE(FileExists(dir.File(single + ".dif")));

  const std::string numbered = std::string(248, 'n');  // + "_01.dif" makes 255
  WriteBytes(dir.File(numbered + ".csv"), LogBytes(65537));
  const ExportResult two = Convert(dir.File(numbered + ".csv"));
  EXPECT_TRUE(two.Ok) << Utf16ToUtf8(two.Reason);
  EXPECT_TRUE(FileExists(dir.File(numbered + "_02.dif")));
}

TEST(OutputSafety, ALogNamedInAnyBytesIsFoundAndExportedBesideItself) {
  TempDir dir;
  WriteBytes(dir.File("caf\xE9 \xFF.csv"), LogBytes(1));
  WriteBytes(dir.File("caf\xEF\xBF\xBD \xEF\xBF\xBD.csv"), "\"Time\",\"Wrong\"\nthe wrong log\n\n");
  ASSERT_TRUE(Convert(dir.File("caf\xE9 \xFF.csv")).Ok);
  EXPECT_NE(ReadBytes(dir.File("caf\xE9 \xFF.dif")).find("\"Lambda\""), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("caf\xEF\xBF\xBD \xEF\xBF\xBD.dif")));
}

// A pid that belonged to a process which has ended.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Only what is certainly left behind goes: made here by a process that has
// ended, or untouched for a day. A folder on a share may hold another
// machine's export at work, and older names may belong to other programs.
TEST(OutputSafety, OnlyTemporariesCertainlyLeftBehindAreRemoved) {
  TempDir dir;
  const TemporaryOwner self = ThisProcessOwner();
  ASSERT_NE(self.MachineSpace, 0u) << "this system tells no boot or process space";
  TemporaryOwner gone = self;
  gone.Pid = static_cast<uint64_t>(GonePid());
  TemporaryOwner reused = self;  // this process's number, another process's start
  reused.Start = self.Start - 1;
  TemporaryOwner elsewhere = gone;
  elsewhere.MachineSpace = self.MachineSpace ^ 1;
  TemporaryOwner elsewhereAlive = self;
  elsewhereAlive.MachineSpace = self.MachineSpace ^ 1;
  struct Case {
    std::string Name;
    bool Removed;
    bool Old = false;  // untouched for two days
  };
  const std::vector<Case> cases = {
      {TemporaryName<char>(gone, 0), true},
      {TemporaryName<char>(reused, 1), true},
      {TemporaryName<char>(self, 99), false},
      {TemporaryName<char>(self, 98), false, true},  // ours and still running, however old
      {TemporaryName<char>(elsewhere, 2), false},
      {TemporaryName<char>(elsewhereAlive, 3), false},
      {TemporaryName<char>(elsewhere, 4), true, true},
      {".quarn2dif-" + std::to_string(gone.Pid) + "-0.tmp", false},
      {".run.dif.part-" + std::to_string(gone.Pid) + "-3", false},
      {".quarn2dif.ini.tmp-" + std::to_string(gone.Pid) + "-0", false},
      {TemporaryName<char>(gone, 5).substr(1), false},
  };
  std::vector<std::string> expected = {"run.csv", "run.dif"};
  WriteBytes(dir.File("run.csv"), LogBytes(1));
  for (const Case& c : cases) {
    WriteBytes(dir.File(c.Name), "left behind?");
    if (c.Old) {
      const time_t then = time(nullptr) - time_t{2} * 86400;
      const timespec twoDaysAgo[2] = {{then, 0}, {then, 0}};
      utimensat(AT_FDCWD, dir.File(c.Name).c_str(), twoDaysAgo, 0);
    }
    if (!c.Removed) expected.push_back(c.Name);
  }
  ASSERT_TRUE(Convert(dir.File("run.csv")).Ok);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(dir.Path()), expected);
}

// Killed at any moment, an export leaves no half-written file under a final
// name, and the next export in the folder removes its temporary. The kills
// come from the export's own progress, at rows of our choosing: inside a
// chunk, at a file's end, early in the next file.
TEST(OutputSafety, AnExportKilledAtAnyMomentLeavesNothingOnceTheNextHasRun) {
  TempDir dir;
  WriteBytes(dir.File("long.csv"), LogBytes(3 * 65536 + 1));
  const std::vector<std::string> outputs = {"long_01.dif", "long_02.dif", "long_03.dif", "long_04.dif"};
  for (const int64_t killAt : {100, 16400, 65536, 65600, 131072, 196609}) {
    const int code = RunInChild([&] {
      ProgramState state;
      if (!OpenLog(state, PathText(dir.File("long.csv")))) return 10;
      ExportTable(state, [killAt](int64_t rows) {
        if (rows >= killAt) raise(SIGKILL);
      });
      return 11;  // never reached
    });
    ASSERT_EQ(code, -1) << "not killed at " << killAt;
    bool temporary = false;
    for (const auto& name : FolderEntries(dir.Path())) {
      temporary = temporary || name.rfind(".quarn2dif-", 0) == 0;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".dif") {
        const std::string bytes = ReadBytes(dir.File(name));
        EXPECT_EQ(bytes.substr(bytes.size() - 11), "-1,0\r\nEOD\r\n") << name << " after a kill at " << killAt;
      }
    }
    EXPECT_TRUE(temporary) << "killed at " << killAt << " with no file being written";
  }
  ASSERT_TRUE(Convert(dir.File("long.csv")).Ok);
  std::vector<std::string> expected = {"long.csv"};
  expected.insert(expected.end(), outputs.begin(), outputs.end());
  EXPECT_EQ(FolderEntries(dir.Path()), expected);
}

}  // namespace
