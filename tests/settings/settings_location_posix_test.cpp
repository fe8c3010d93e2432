/*
 * Tests where ChooseSettingsPath puts the settings file. A program whose own folder the user can
 * write, or which already has a file beside it, keeps its settings there. Otherwise they go under
 * XDG_CONFIG_HOME, or under HOME/.config, or under the home folder from the password database.
 * Bodies that change the environment run in a child through RunAsUser or RunInChild, and their
 * exit code is the result: 0 passes, and any other number names the check that failed.
 */
#include "settings/settings_location.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <pwd.h>

#include <cstdlib>

#include "system/path_text.h"
#include "system/utf.h"
#include "settings/channel_settings.h"
#include "support/temp_dir.h"

// The environment changes only in forked children, which run one thread.
// NOLINTBEGIN(concurrency-mt-unsafe)
namespace {

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

int AsUser(const std::function<int()>& body) { return RunAsUser(body); }

TEST(SettingsLocation, BesideAPortableProgram) {
  TempDir dir;
  // The folder is opened to all, so the user the body runs as may create a file in it.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string program = dir.File("quarn2dif");
  // No file stands beside the program yet, but its folder is writable, so the path beside it is
  // chosen.
  EXPECT_EQ(AsUser([&] { return ChooseSettingsPath(U(program)) == U(program + ".ini") ? 0 : 1; }), 0);
}

TEST(SettingsLocation, InTheUserFolderForAnInstalledProgram) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string installed = dir.File("usr-bin");
  // With mode 0555 nobody may write here, so the program counts as installed.
  ASSERT_EQ(mkdir(installed.c_str(), 0555), 0);  // not the user's to write
  const std::string program = installed + "/quarn2dif";
  const std::string config = dir.File("config");
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  // Opened to all, so the body's user can create quarn2dif inside it.
  ASSERT_EQ(chmod(config.c_str(), 0777), 0);  // the user's own, in effect

  // Each check returns its own code (1, 2, 4, then 3 for the save), so a failure shows which step
  // broke.
  const int code = AsUser([&] {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::u16string path = ChooseSettingsPath(U(program));
    // This first path is kept, and the save below writes to it even after the environment has
    // changed.
    if (path != U(config + "/quarn2dif/quarn2dif.ini")) return 1;
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    if (ChooseSettingsPath(U(program)) != u"/home/someone/.config/quarn2dif/quarn2dif.ini") return 2;
    // A relative XDG_CONFIG_HOME is passed over, so HOME decides, just as when it was unset.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    if (ChooseSettingsPath(U(program)) != u"/home/someone/.config/quarn2dif/quarn2dif.ini") return 4;
    // The first save creates the folder, private to the user.
    SettingsStore store;
    ChannelTable table;
    ApplyDefaults(table);
    // The count 4 includes the Time column, which leaves three data columns.
    TakeHeaderNames(table, u"\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"", 4);
    LoadChannelSettings(store, path, table, 4);
    return SaveChannelSettings(store, table, 4) ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  // The first save here must match, byte for byte, what a first run writes beside a portable
  // program.
  EXPECT_EQ(ReadBytes(config + "/quarn2dif/quarn2dif.ini"), ReadBytes(TEST_DATA_DIR "/first_run.ini"));
  struct stat st {};
  ASSERT_EQ(stat((config + "/quarn2dif").c_str(), &st), 0);
  // Only the permission bits are compared, and the new folder must be 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsLocation, AFileBesideTheProgramIsUsedWhereverItIs) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string installed = dir.File("opt");
  ASSERT_EQ(mkdir(installed.c_str(), 0755), 0);
  const std::string program = installed + "/quarn2dif";
  WriteBytes(program + ".ini", "[Channel1]\nName=Portable\n");
  EXPECT_EQ(AsUser([&] {
              setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
              return ChooseSettingsPath(U(program)) == U(program + ".ini") ? 0 : 1;
            }),
            0);
}

// Root can write the bin folder, but an installed program never keeps its
// settings there: every user, root included, has their own.
TEST(SettingsLocation, AnInstalledProgramNeverKeepsSettingsBesideItself) {
  // Each known install folder is checked on its own, and the failure message names it.
  for (const std::string bin : {INSTALL_BINDIR, PACKAGE_BINDIR}) {
    // An existing file beside the program would win, as the previous test shows, so this check
    // cannot run on such a machine.
    if (FileExists(bin + "/quarn2dif.ini")) {
      GTEST_SKIP() << bin << "/quarn2dif.ini exists on this machine, and would be used";
    }
    const int code = RunInChild([&] {
      setenv("XDG_CONFIG_HOME", "/home/someone/.config", 1);
      return ChooseSettingsPath(U(bin + "/quarn2dif")) == u"/home/someone/.config/quarn2dif/quarn2dif.ini" ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << bin;
  }
}

TEST(SettingsLocation, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  // The expected home folder is looked up in the parent, before the child clears HOME.
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string expected = std::string(user->pw_dir) + "/.config/quarn2dif/quarn2dif.ini";
  const int code = RunInChild([&] {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // UserSettingsPath is checked directly, with both variables unset.
    return UserSettingsPath() == PathText(expected) ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(SettingsLocation, AProgramFolderNamedInAnyBytesFindsItsSettings) {
  TempDir dir;
  // The folder name is not valid UTF-8, so paths go through PathText rather than U.
  const std::string folder = dir.File("b\xE9n");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WriteBytes(folder + "/quarn2dif.ini", "[Channel1]\nName=Portable\n");
  // A file already stands beside the program, so it is chosen without any change of user.
  const std::u16string path = ChooseSettingsPath(PathText(folder + "/quarn2dif"));
  EXPECT_EQ(path, PathText(folder + "/quarn2dif.ini"));
  SettingsStore store;
  ChannelTable table;
  ApplyDefaults(table);
  // Two columns means Time plus one data column, so only slot 1 takes the file's name.
  LoadChannelSettings(store, path, table, 2);
  EXPECT_EQ(table[1].Name, u"Portable");
  CloseSettings(store);
}

}  // namespace
// NOLINTEND(concurrency-mt-unsafe)
