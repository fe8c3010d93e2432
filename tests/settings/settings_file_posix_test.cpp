// The settings file on Linux: locks, permission bits, links and file-size
// limits (Windows has its own in tests/system/files_windows_test.cpp).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "settings/channel_settings.h"
#include "support/start_table.h"
#include "support/temp_dir.h"
#include "system/utf.h"

namespace {

// Exercises LoadChannelSettings and SaveChannelSettings on POSIX files. A load sets the store's
// Mode, ReadWrite or ReadOnly, and a later save on that store follows it: a read-only store may
// report success yet must leave the file's bytes as they were. The cases cover a file already held
// by another store, a flock held elsewhere, a file its user may not write, saves that run out of
// file size or cannot create a temporary, a symlinked file and a folder at the path. Each case
// ends by comparing the file's bytes or type. U converts test paths to UTF-16.
std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

TEST(SettingsFile, AFileHeldByAnotherCopyIsUsedAndKept) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  const std::string old = "[Channel1]\nName=Held\n";
  WriteBytes(path, old);

  // The first store to load takes the file read-write; while it holds it, the second falls back to
  // read-only but still reads its values.
  SettingsStore first;
  ChannelTable firstTable = StartTable();
  LoadChannelSettings(first, U(path), firstTable, 4);
  EXPECT_EQ(first.Mode, SettingsMode::ReadWrite);

  SettingsStore second;  // a second copy of the program
  ChannelTable secondTable = StartTable();
  LoadChannelSettings(second, U(path), secondTable, 4);
  EXPECT_EQ(second.Mode, SettingsMode::ReadOnly);
  EXPECT_EQ(secondTable[1].Name, u"Held");
  secondTable[1].Name = u"Second";
  // A save on a read-only store returns true and writes nothing.
  EXPECT_TRUE(SaveChannelSettings(second, secondTable, 4));
  EXPECT_EQ(ReadBytes(path), old);

  firstTable[1].Name = u"First";
  EXPECT_TRUE(SaveChannelSettings(first, firstTable, 4));
  // Saved entries are written as "key = value" with CRLF line ends.
  EXPECT_NE(ReadBytes(path).find("Name = First\r\n"), std::string::npos);
}

// A file this copy may not write (another holds its lock, or its user may
// not write it): its values are used, and it stays as it was.
TEST(SettingsFile, AFileThatMayNotBeWrittenIsUsedAndKept) {
  struct Case {
    const char* Name;
    // Returns a descriptor to close afterwards, -1 when there is none, and -2 when setting up the
    // case failed.
    std::function<int(const std::string& path)> HoldOrProtect;  // a descriptor to close after, or -1
    bool AsUser;
  };
  const Case cases[] = {
      {"locked by another program",
       [](const std::string& path) {
         const int holder = open(path.c_str(), O_RDONLY);
         return flock(holder, LOCK_EX) == 0 ? holder : -2;
       },
       false},
      {"read-only for its user", [](const std::string& path) { return chmod(path.c_str(), 0444) == 0 ? -1 : -2; },
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The folder is opened to every user, so for the user run by RunAsUser only the file's own
    // bits decide.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("quarn2dif.ini");
    const std::string old = "[Channel1]\nName=Kept\n";
    WriteBytes(path, old);
    const int holder = c.HoldOrProtect(path);
    ASSERT_NE(holder, -2) << c.Name;
    const auto loadAndSave = [&] {
      SettingsStore store;
      ChannelTable table = StartTable();
      LoadChannelSettings(store, U(path), table, 4);
      // Distinct return codes tell which check failed inside a run as another user.
      if (store.Mode != SettingsMode::ReadOnly) return 21;
      if (table[1].Name != u"Kept") return 22;
      table[1].Name = u"Changed";
      SaveChannelSettings(store, table, 4);
      return 0;
    };
    // The read-only case runs as another user, since permission bits do not stop a privileged
    // process.
    EXPECT_EQ(c.AsUser ? RunAsUser(loadAndSave) : loadAndSave(), 0) << c.Name;
    if (holder >= 0) close(holder);
    EXPECT_EQ(ReadBytes(path), old) << c.Name;
  }
}

TEST(SettingsFile, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  const std::string old = "; the user's own settings\n[Channel1]\nName=Mine\n";
  WriteBytes(path, old);
  // A disk that fills up: no file may grow beyond 10 bytes.
  int code = RunInChild([&] {
    LimitFileSize(10);
    SettingsStore store;
    ChannelTable table = StartTable();
    LoadChannelSettings(store, U(path), table, 4);
    return SaveChannelSettings(store, table, 4) ? 30 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(path), old);

  // A folder that does not allow the temporary, beside a writable file.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // The file stays writable but the folder is not, so the load is still ReadWrite (21 otherwise)
  // while the temporary cannot be made.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  code = RunInChild([&] {
    // Dropping privileges is needed, or folder permissions would not stop the write.
    if (!DropPrivileges()) return 20;
    SettingsStore store;
    ChannelTable table = StartTable();
    LoadChannelSettings(store, U(path), table, 4);
    if (store.Mode != SettingsMode::ReadWrite) return 21;
    return SaveChannelSettings(store, table, 4) ? 31 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(path), old);
  // Write permission is restored so the folder can be listed and cleaned up.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"quarn2dif.ini"});  // no temporary left
}

TEST(SettingsFile, SaveKeepsPermissionsAndFollowsALink) {
  TempDir dir;
  const std::string target = dir.File("real.ini");
  const std::string link = dir.File("quarn2dif.ini");
  WriteBytes(target, "[Channel1]\nName=Linked\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A relative link beside its target; the save must write through it and keep the link a link.
  ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, U(link), table, 2);
  EXPECT_EQ(table[1].Name, u"Linked");
  ASSERT_TRUE(SaveChannelSettings(store, table, 2));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The target's mode 0640 must survive the save.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(ReadBytes(target).find("Name = Linked\r\nEnabled = 1"), std::string::npos);
}

TEST(SettingsFile, AFolderInItsPlaceIsRefusedAndStays) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, U(path), table, 4);
  EXPECT_EQ(store.Mode, SettingsMode::ReadOnly);
  // Refused records why the path was not used.
  EXPECT_EQ(store.Refused, u"not a regular file");
  // The save returns true and the folder stays a folder.
  EXPECT_TRUE(SaveChannelSettings(store, table, 4));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
