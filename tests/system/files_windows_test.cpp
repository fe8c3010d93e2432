// The file rules on Windows, where sharing modes and attributes take the
// place of flock and permission bits. A full disk has no stand-in here:
// Windows has no per-process file-size limit.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cwchar>
#include <utility>

#include "app/program_state.h"
#include "system/atomic_file.h"
#include "system/log_file.h"
#include "system/program_arguments.h"
#include "system/settings_place.h"
#include "system/temp_file.h"
#include "system/utf.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"
#include "support/convert_log.h"
#include "support/start_table.h"
#include "support/temp_dir.h"

namespace {

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
std::wstring W(const std::string& s) {
  const std::u16string t = U(s);
  return std::wstring(t.begin(), t.end());
}

std::string LogBytes(int rows) {
  std::string bytes = "\"Time\",\"Lambda\"\r\n";
  for (int r = 0; r < rows; ++r) bytes += "12:00:00.000,0.98\r\n";
  return bytes + "12:00:01.000,1.0";
}

ExportResult Convert(const std::string& log) { return ConvertAsTheProgram(log); }

TEST(WindowsFiles, ALogAnotherProgramHoldsCannotBeOpened) {
  TempDir dir;
  WriteBytes(dir.File("held.csv"), LogBytes(2));
  const HANDLE logger = CreateFileW(W(dir.File("held.csv")).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(logger, INVALID_HANDLE_VALUE);
  LogData log;
  ChannelTable table;
  ApplyDefaults(table);
  EXPECT_FALSE(ReadLog(U(dir.File("held.csv")), log, table));
  EXPECT_EQ(log.ReadFailure, u"in use by another program");
  CloseHandle(logger);
  EXPECT_TRUE(ReadLog(U(dir.File("held.csv")), log, table));
  EXPECT_EQ(log.LogRows.size(), 2u);
}

TEST(WindowsFiles, ASecondCopyReadsTheSettingsAndSavesNothing) {
  TempDir dir;
  const std::string path = dir.File("quarn2dif.ini");
  WriteBytes(path, "[Channel1]\r\nName=First\r\n");
  SettingsStore first;
  SettingsStore second;
  ChannelTable a = StartTable();
  ChannelTable b = StartTable();
  LoadChannelSettings(first, U(path), a, 4);
  LoadChannelSettings(second, U(path), b, 4);
  EXPECT_EQ(first.Mode, SettingsMode::ReadWrite);
  EXPECT_EQ(second.Mode, SettingsMode::ReadOnly);
  EXPECT_EQ(b[1].Name, u"First");
  b[1].Name = u"Second";
  SaveChannelSettings(second, b, 4);
  EXPECT_EQ(ReadBytes(path), "[Channel1]\r\nName=First\r\n");
  a[1].Name = u"Saved";
  EXPECT_TRUE(SaveChannelSettings(first, a, 4));
  EXPECT_NE(ReadBytes(path).find("Name = Saved\r\n"), std::string::npos);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"quarn2dif.ini"});
}

TEST(WindowsFiles, AReadOnlyExportIsNotReplaced) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  WriteBytes(dir.File("run.dif"), "old");
  ASSERT_NE(SetFileAttributesW(W(dir.File("run.dif")).c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const ExportResult result = Convert(dir.File("run.csv"));
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.Reason.empty());
  EXPECT_EQ(ReadBytes(dir.File("run.dif")), "old");
  SetFileAttributesW(W(dir.File("run.dif")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"run.csv", "run.dif"}));
  // Writable again, it is replaced.
  EXPECT_TRUE(Convert(dir.File("run.csv")).Ok);
  EXPECT_NE(ReadBytes(dir.File("run.dif")), "old");
}

// Converts run.csv in dir while a reader holds held open as a spreadsheet
// does: reading, and letting others read and write.
ExportResult ConvertWhileHeld(const TempDir& dir, const char* held) {
  const HANDLE reader = CreateFileW(W(dir.File(held)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  ExportResult result = Convert(dir.File("run.csv"));
  CloseHandle(reader);
  return result;
}

// A spreadsheet showing the old export holds it without letting it be
// replaced: refused, with nothing of the attempt left in the folder.
TEST(WindowsFiles, AnExportHeldOpenByAReaderIsRefusedAndLeavesNothing) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  WriteBytes(dir.File("run.dif"), "old");
  const ExportResult result = ConvertWhileHeld(dir, "run.dif");
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(ReadBytes(dir.File("run.dif")), "old");
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"run.csv", "run.dif"}));
}

// Wine's failed replace leaves the old file's aside copy under a name of
// GetTempFileNameW's, whose number has one to four hexadecimal digits: each
// such empty file made during the attempt goes, and nothing else does.
TEST(WindowsFiles, TheAsideFilesOfAFailedReplaceGoWhateverTheirNumber) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  WriteBytes(dir.File("run.dif"), "old");
  for (const char* aside : {"rf1.tmp", "rfb73.tmp", "rfab12.tmp", "rfxyz.tmp", "rf12345.tmp"}) {
    WriteBytes(dir.File(aside), "");
  }
  const ExportResult result = ConvertWhileHeld(dir, "run.dif");
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"rf12345.tmp", "rfxyz.tmp", "run.csv", "run.dif"}));
}

// An output that is a symbolic link is never replaced by a file: its target
// stays where it is, with its bytes.
TEST(WindowsFiles, AnOutputThatIsALinkIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  WriteBytes(dir.File("target.dif"), "old");
  if (CreateSymbolicLinkW(W(dir.File("run.dif")).c_str(), L"target.dif",
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
    GTEST_SKIP() << "this system makes no symbolic link here (error " << GetLastError() << ")";
  }
  // Wine 8.0 answers success and makes nothing, and shows a Linux link as the file it leads to.
  const DWORD attributes = GetFileAttributesW(W(dir.File("run.dif")).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system makes no symbolic link that a program can see";
  }
  const ExportResult result = Convert(dir.File("run.csv"));
  EXPECT_FALSE(result.Ok);
  EXPECT_NE(result.Reason.find(u"symbolic link"), std::u16string::npos);
  EXPECT_NE(GetFileAttributesW(W(dir.File("run.dif")).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(ReadBytes(dir.File("target.dif")), "old");
}

// A process that ends without its cleanup (the console closed, a shutdown,
// killed) closes its handles: the temporary goes with its handle.
TEST(WindowsFiles, ATemporaryGoesWithItsHandle) {
  TempDir dir;
  AtomicFile file;
  ASSERT_TRUE(BeginAtomic(U(dir.File("run.dif")), AtomicTarget::ReplaceOrCreate, file));
  ASSERT_TRUE(WriteAtomic(file, "bytes", 5));
  EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);
  ForgetTemporaryHandle(file.TempName);
  ASSERT_TRUE(file.File.Close());  // as the system closes a process's handles at its end
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

TEST(WindowsFiles, NeverReplacesTheLogThroughAHardLink) {
  TempDir dir;
  WriteBytes(dir.File("out.dif"), LogBytes(3));
  ASSERT_NE(CreateHardLinkW(W(dir.File("out.csv")).c_str(), W(dir.File("out.dif")).c_str(), nullptr), 0);
  const ExportResult result = Convert(dir.File("out.csv"));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Reason, u"the output would replace the log itself");
  EXPECT_EQ(ReadBytes(dir.File("out.dif")), LogBytes(3));
}

TEST(WindowsFiles, PathsLongerThanMaxPathWork) {
  TempDir dir;
  std::string folder = dir.Path();
  for (int i = 0; i < 6; ++i) {
    folder += "\\" + std::string(50, static_cast<char>('a' + i));
    ASSERT_NE(CreateDirectoryW((L"\\\\?\\" + W(folder)).c_str(), nullptr), 0);
  }
  ASSERT_GT(folder.size(), static_cast<size_t>(MAX_PATH));
  const std::wstring log = L"\\\\?\\" + W(folder + "\\long.csv");
  const HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string bytes = LogBytes(2);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  const ExportResult result = Convert(folder + "\\long.csv");
  EXPECT_TRUE(result.Ok) << Utf16ToUtf8(result.Reason);
  EXPECT_NE(GetFileAttributesW((L"\\\\?\\" + W(folder + "\\long.dif")).c_str()), INVALID_FILE_ATTRIBUTES);
}

// A log given as an argument (dragged onto the program, sent to it, typed in a
// console) as the file calls need it: absolute, backslashes, its long name.
TEST(WindowsFiles, ALogGivenAsAnArgumentIsMadeWhole) {
  TempDir dir;
  WriteBytes(dir.File("a log of the day.csv"), LogBytes(2));
  const std::u16string whole = U(dir.Path()) + u"\\a log of the day.csv";
  std::wstring shortName(MAX_PATH, L'\0');
  shortName.resize(GetShortPathNameW(W(dir.File("a log of the day.csv")).c_str(), shortName.data(), MAX_PATH));
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(ArgumentPath(std::u16string(shortName.begin(), shortName.end())), whole);

  std::u16string slashed = whole;
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  EXPECT_EQ(ArgumentPath(slashed), whole);
  ASSERT_NE(SetCurrentDirectoryW(W(dir.Path()).c_str()), 0);
  EXPECT_EQ(ArgumentPath(u"a log of the day.csv"), whole);
  EXPECT_EQ(ArgumentPath(u"missing.csv"), U(dir.Path()) + u"\\missing.csv");  // named, to be reported
  SetCurrentDirectoryW(L"C:\\");

  std::u16string deep = U(dir.Path());
  for (int i = 0; i < 6; ++i) deep += u"\\" + std::u16string(50, static_cast<char16_t>(u'a' + i));
  EXPECT_EQ(ArgumentPath(deep + u"\\x.csv"), deep + u"\\x.csv");  // beyond MAX_PATH, whole
}

// Only what is certainly left behind goes: made on this machine by a process
// that has ended, or untouched for a day. Another machine's export on a share
// may still be at work.
TEST(WindowsFiles, OnlyTemporariesCertainlyLeftBehindAreRemoved) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(1));
  const TemporaryOwner self = ThisProcessOwner();
  ASSERT_NE(self.MachineSpace, 0u) << "this system names no machine";
  TemporaryOwner gone = self;
  gone.Pid = 4000000000;         // no process has this number
  TemporaryOwner reused = self;  // this process's number, another process's start
  reused.Start = self.Start - 1;
  TemporaryOwner elsewhere = self;
  elsewhere.MachineSpace = self.MachineSpace ^ 1;
  const std::string removed[] = {TemporaryName<char>(gone, 0), TemporaryName<char>(reused, 1)};
  const std::string old = TemporaryName<char>(elsewhere, 2);
  // This process's own, however old, stays: it still runs.
  const std::string kept[] = {TemporaryName<char>(self, 3), TemporaryName<char>(elsewhere, 4), "run.csv"};
  for (const std::string& name : removed) WriteBytes(dir.File(name), "left behind");
  for (const std::string& name : kept) {
    if (name != "run.csv") WriteBytes(dir.File(name), "still being written");
  }
  WriteBytes(dir.File(old), "left behind long ago");
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER then{};
  then.LowPart = now.dwLowDateTime;
  then.HighPart = now.dwHighDateTime;
  then.QuadPart -= 2ull * 86400 * 10'000'000;
  const FILETIME twoDaysAgo{then.LowPart, then.HighPart};
  for (const std::string& name : {old, kept[0]}) {
    const HANDLE file =
        CreateFileW(W(dir.File(name)).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &twoDaysAgo);
    CloseHandle(file);
  }
  ASSERT_TRUE(Convert(dir.File("run.csv")).Ok);
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.emplace_back("run.dif");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(dir.Path()), expected);
}

// Temporaries left on a share by earlier versions carry the machine's
// identity as the registry library read it: it must read the same today.
TEST(WindowsFiles, TheMachineIsNamedAsTheRegistryNamesIt) {
  wchar_t guid[64] = {};
  DWORD size = sizeof(guid);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                         RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(ThisProcessOwner().MachineSpace, SpaceHash(Utf16ToUtf8(reinterpret_cast<const char16_t*>(guid))));
}

TEST(WindowsFiles, AnInstalledCopyKeepsItsSettingsInAppDataAPortableOneBesideItself) {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  ASSERT_NE(appData, nullptr);
  wchar_t programFiles[MAX_PATH];
  ASSERT_NE(ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH), 0u);
  const std::wstring installed = std::wstring(programFiles) + L"\\quarn2dif\\quarn2dif.exe";
  EXPECT_EQ(ChooseSettingsPath(std::u16string(installed.begin(), installed.end())),
            U(Utf16ToUtf8(std::u16string(appData, appData + wcslen(appData)))) + u"\\quarn2dif\\quarn2dif.ini");
  TempDir portable;
  EXPECT_EQ(ChooseSettingsPath(U(portable.File("quarn2dif.exe"))), U(portable.File("quarn2dif.ini")));
  // Program Files is known whatever the case of its letters and the kind of its slashes.
  std::wstring lower(programFiles);
  for (wchar_t& c : lower) c = c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
  const std::pair<std::wstring, bool> folders[] = {
      {std::wstring(programFiles), true},
      {lower + L"/quarn2dif/", true},
      {std::wstring(programFiles) + L"2\\quarn2dif", false},
      {W(portable.Path()), false},
  };
  for (const auto& [folder, inProgramFiles] : folders) {
    EXPECT_EQ(InstalledProgramFolder(std::u16string(folder.begin(), folder.end())), inProgramFiles)
        << Utf16ToUtf8(std::u16string(folder.begin(), folder.end()));
  }
}

TEST(WindowsFiles, NewFilesAreOrdinaryFiles) {
  TempDir dir;
  WriteBytes(dir.File("run.csv"), LogBytes(2));
  ASSERT_TRUE(Convert(dir.File("run.csv")).Ok);
  SettingsStore store;
  ChannelTable table = StartTable();
  LoadChannelSettings(store, U(dir.File("quarn2dif.ini")), table, 4);
  ASSERT_TRUE(SaveChannelSettings(store, table, 4));
  for (const char* name : {"run.dif", "quarn2dif.ini"}) {
    const DWORD attributes = GetFileAttributesW(W(dir.File(name)).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u) << name;
  }
}

}  // namespace
