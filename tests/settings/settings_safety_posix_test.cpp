// What a settings save may replace: only the regular file this run held open
// for writing; where none was found, a new one where nothing stands.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>

#include "settings/channel_settings.h"
#include "support/fault_plan.h"
#include "support/temp_dir.h"
#include "system/path_text.h"
#include "system/utf.h"

namespace {

ChannelTable StartTable() {
  ChannelTable table;
  ApplyDefaults(table);
  TakeHeaderNames(table, u"\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"", 4);
  return table;
}

// A whole run's part: load, then save; the save's result.
bool LoadAndSave(const std::string& path, SettingsMode* mode = nullptr, std::u16string* refused = nullptr) {
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, PathText(path), table, 4);
  if (mode != nullptr) *mode = store.Mode;
  if (refused != nullptr) *refused = store.Refused;
  return SaveChannelSettings(store, table, 4);
}

mode_t KindOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(SettingsSafety, AFileTheRunCouldNotOpenIsNeverReplaced) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);  // a shared folder without the sticky bit
  const std::string path = dir.File("quarn2dif.ini");
  WriteBytes(path, "; someone else's\n");
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);  // unreadable for the user, as another user's 0600 file
  // Refused, and said so: taken for missing, the defaults would be saved over it.
  const int code = RunAsUser([&] {
    SettingsMode mode{};
    std::u16string refused;
    if (!LoadAndSave(path, &mode, &refused)) return 10;
    if (refused.find(u"ermission denied") == std::u16string::npos) return 12;
    return mode == SettingsMode::ReadOnly ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);  // readable again, for the check
  EXPECT_EQ(ReadBytes(path), "; someone else's\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"quarn2dif.ini"});
}

TEST(SettingsSafety, NothingButARegularFileIsEverWritten) {
  struct Case {
    const char* Name;
    void (*SetUp)(const TempDir& dir);  // makes quarn2dif.ini
    const char* Checked;                // what must keep its kind
    mode_t Kind;
  };
  const Case cases[] = {
      {"a link to /dev/null",
       [](const TempDir& d) { ASSERT_EQ(symlink("/dev/null", d.File("quarn2dif.ini").c_str()), 0); }, "/dev/null",
       S_IFCHR},
      {"a FIFO", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.File("quarn2dif.ini").c_str(), 0600), 0); }, "quarn2dif.ini",
       S_IFIFO},
      {"a link to a FIFO",
       [](const TempDir& d) {
         ASSERT_EQ(mkfifo(d.File("fifo").c_str(), 0600), 0);
         ASSERT_EQ(symlink("fifo", d.File("quarn2dif.ini").c_str()), 0);
       },
       "fifo", S_IFIFO},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.SetUp(dir);
    const auto before = FolderEntries(dir.Path());
    SettingsMode mode{};
    std::u16string refused;
    EXPECT_TRUE(LoadAndSave(dir.File("quarn2dif.ini"), &mode, &refused)) << c.Name;
    EXPECT_EQ(mode, SettingsMode::ReadOnly) << c.Name;
    EXPECT_EQ(refused, u"not a regular file") << c.Name;
    const std::string checked = c.Checked[0] == '/' ? c.Checked : dir.File(c.Checked);
    EXPECT_EQ(KindOf(checked), c.Kind) << c.Name;
    EXPECT_EQ(FolderEntries(dir.Path()), before) << c.Name;
  }
}

TEST(SettingsSafety, AChainOfLinksIsFollowedToItsEnd) {
  TempDir dir;
  const std::string ini = dir.File("quarn2dif.ini");
  // An existing file at the end of two links is rewritten there.
  ASSERT_EQ(symlink("middle", ini.c_str()), 0);
  ASSERT_EQ(symlink("end.ini", dir.File("middle").c_str()), 0);
  WriteBytes(dir.File("end.ini"), "[Channel1]\nName=Chained\n");
  ASSERT_TRUE(LoadAndSave(ini));
  EXPECT_NE(ReadBytes(dir.File("end.ini")).find("Name = Chained\r\n"), std::string::npos);
  EXPECT_EQ(KindOf(ini), S_IFLNK);
  EXPECT_EQ(KindOf(dir.File("middle")), S_IFLNK);

  // A dangling chain: the file is created at its last target.
  ASSERT_EQ(unlink(dir.File("end.ini").c_str()), 0);
  ASSERT_TRUE(LoadAndSave(ini));
  EXPECT_EQ(ReadBytes(dir.File("end.ini")).substr(0, 5), "\xEF\xBB\xBF\r\n");

  // A target in a missing folder: no folder is created for it.
  ASSERT_EQ(unlink(dir.File("middle").c_str()), 0);
  ASSERT_EQ(symlink("missing/end.ini", dir.File("middle").c_str()), 0);
  EXPECT_FALSE(LoadAndSave(ini));
  EXPECT_FALSE(FileExists(dir.File("missing")));

  // A loop: refused as it is read, and nothing is written.
  ASSERT_EQ(unlink(dir.File("middle").c_str()), 0);
  ASSERT_EQ(symlink("quarn2dif.ini", dir.File("middle").c_str()), 0);
  std::u16string refused;
  LoadAndSave(ini, nullptr, &refused);
  EXPECT_FALSE(refused.empty());
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"end.ini", "middle", "quarn2dif.ini"}));
}

// A file that stands there but cannot be read (a disk error) is no missing
// file: the defaults are used, the reason is told, and it is never written.
TEST(SettingsSafety, AFileThatCannotBeReadIsRefusedAndKept) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  WriteBytes(path, "[Channel1]\nName=Mine\n");
  SettingsStore store;
  ChannelTable table = StartTable();
  {
    FaultPlan plan;
    plan.FailAt(SystemCall::Read, 1, Fault{Fault::Kind::Error, EIO});
    LoadChannelSettings(store, PathText(path), table, 4);
    EXPECT_TRUE(plan.Struck());
  }
  EXPECT_EQ(store.Mode, SettingsMode::ReadOnly);
  EXPECT_EQ(store.Refused, u"Input/output error");
  EXPECT_EQ(table[1].Name, u"Lambda");
  EXPECT_TRUE(SaveChannelSettings(store, table, 4));
  EXPECT_EQ(ReadBytes(path), "[Channel1]\nName=Mine\n");
}

// Whatever the program saves it reads again: a file of exactly 1 MiB with
// LF lines would grow past that as it is saved, so nothing is written, and
// the save says why.
TEST(SettingsSafety, NoSaveWritesAFileTheNextRunWouldRefuse) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  std::string bytes = "[Channel1]\nName=Big\n";
  while (bytes.size() < (size_t{1} << 20))
    bytes += "; " + std::string(std::min<size_t>(60, (size_t{1} << 20) - bytes.size()), 'x') + "\n";
  bytes.resize(size_t{1} << 20);
  bytes.back() = '\n';
  WriteBytes(path, bytes);
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, PathText(path), table, 4);
  ASSERT_EQ(store.Mode, SettingsMode::ReadWrite);
  EXPECT_EQ(table[1].Name, u"Big");
  std::u16string why;
  EXPECT_FALSE(SaveChannelSettings(store, table, 4, &why));
  EXPECT_NE(why.find(u"larger than any settings file this program reads"), std::u16string::npos);
  EXPECT_EQ(ReadBytes(path), bytes);
}

// Another program that writes into the file while the window is open (an
// editor, a sync tool): its lines are kept, and the save says why it wrote
// nothing. A longer file, and one of the same size written later.
TEST(SettingsSafety, AFileChangedSinceItWasReadIsNotWrittenOver) {
  const std::string old = "[Channel1]\nName=Mine\n";
  const std::string changes[] = {old + "; added by another program\n", "[Channel1]\nName=Ours\n"};
  for (const std::string& changed : changes) {
    TempDir dir;
    const std::string path = dir.File("quarn2dif.ini");
    WriteBytes(path, old);
    SettingsStore store;
    ChannelTable table = StartTable();
    LoadChannelSettings(store, PathText(path), table, 4);
    ASSERT_EQ(store.Mode, SettingsMode::ReadWrite);
    {
      std::ofstream out(path, std::ios::binary | std::ios::in);  // in place, as an editor that keeps the file
      out << changed;
    }
    // Written within the same tick of the file system's clock, it would carry the old time.
    const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    std::u16string why;
    EXPECT_FALSE(SaveChannelSettings(store, table, 4, &why)) << changed;
    EXPECT_NE(why.find(u"changed by another program"), std::u16string::npos) << Utf16ToUtf8(why);
    EXPECT_EQ(ReadBytes(path), changed);
  }
}

// Killed at any moment, a save leaves the old file or the new one, and the
// next save removes its temporary. The kills come from the system, at bytes
// of our choosing: a file-size limit whose signal ends the process when the
// temporary reaches it.
TEST(SettingsSafety, ASaveKilledAtAnyMomentLeavesNothingOnceTheNextHasRun) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  ASSERT_TRUE(LoadAndSave(path));
  const std::string saved = ReadBytes(path);
  for (const long killAt : {1L, 100L, 200L, static_cast<long>(saved.size()) - 1}) {
    const int code = RunInChild([&] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      LimitFileSize(killAt);
      signal(SIGXFSZ, SIG_DFL);  // the limit ends the process instead of failing the write
      LoadAndSave(path);
      return 11;  // never reached
    });
    ASSERT_EQ(code, -1) << "not killed at byte " << killAt;
    ASSERT_EQ(ReadBytes(path), saved) << killAt;
    bool temporary = false;
    for (const auto& name : FolderEntries(dir.Path())) temporary = temporary || name.rfind(".quarn2dif-", 0) == 0;
    EXPECT_TRUE(temporary) << "killed at byte " << killAt << " with no file being written";
  }
  ASSERT_TRUE(LoadAndSave(path));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"quarn2dif.ini"});
}

}  // namespace
