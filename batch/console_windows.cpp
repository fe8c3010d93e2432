#include <windows.h>

#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "batch/console.h"
#include "system/program_arguments.h"
#include "system/system_calls_windows.h"
#include "system/native_file.h"
#include "system/temp_file.h"
#include "system/utf.h"
#include "system/wide_path_windows.h"

const char kInstalledSettingsPlace[] = "%APPDATA%\\quarn2dif\\quarn2dif.ini";
const char kInterruptions[] = "closing the console, Ctrl+C or a shutdown";

namespace {

std::atomic<const std::atomic<bool>*> g_progressShown{nullptr};
std::mutex g_gate;  // held while no interruption may end the program
std::atomic<bool> g_pending{false};

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// Runs on a thread of its own: it waits while the gate is held.
BOOL WINAPI Interrupted(DWORD event) {
  g_pending = true;
  const std::lock_guard<std::mutex> lock(g_gate);
  RemoveTemporariesNow();
  const std::atomic<bool>* shown = g_progressShown.load();
  if (shown != nullptr && shown->load()) ClearProgressLine();
  ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : event == CTRL_CLOSE_EVENT ? 129 : 143);
}

// The shell leaves wildcards to the program: "*.csv" becomes the files it
// matches in its folder, in the order of their names; a pattern that matches
// nothing stays as it was, to be reported. Options are never expanded.
std::vector<std::wstring> Expanded(const wchar_t* argument, bool program) {
  const std::wstring pattern(argument);
  if (program || pattern.empty() || pattern[0] == L'-' || pattern.find_first_of(L"*?") == std::wstring::npos) {
    return {pattern};
  }
  const size_t slash = pattern.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : pattern.substr(0, slash + 1);
  if (folder.find_first_of(L"*?") != std::wstring::npos) return {pattern};
  std::vector<std::wstring> names;
  sys::ListFolder(pattern.c_str(), [&names](const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  });
  if (names.empty()) return {pattern};
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  for (std::wstring& name : names) name.insert(0, folder);
  return names;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A stream without a buffer is written a byte at a time, each byte a call
  // of the system; every text is flushed whole as soon as it is written.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 12);
  std::setvbuf(stderr, nullptr, _IOFBF, 1 << 12);
  // getopt_long reads UTF-8; the texts come back from it unchanged.
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    // "/?", "/h" and "-?" ask for the help, as Windows console tools answer them.
    const std::wstring_view given(argv[i]);
    if (i > 0 && (given == L"/?" || given == L"/h" || given == L"/H" || given == L"-?")) {
      arguments.emplace_back("--help");
      continue;
    }
    for (const std::wstring& argument : Expanded(argv[i], i == 0)) {
      arguments.push_back(
          Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(argument.c_str()), argument.size())));
    }
  }
  argc = static_cast<int>(arguments.size());
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return RunBatch(argc, pointers.data());
}

std::u16string ArgumentText(const char* argument) { return ArgumentPath(Utf8ToUtf16(argument)); }

const char16_t kSeparator = u'\\';
const bool kNamesIgnoreCase = true;

std::string ListedName(std::u16string_view file) { return Utf16ToUtf8(file); }

bool WriteText(std::FILE* stream, std::string_view text) {
  DWORD mode = 0;
  const HANDLE handle = HandleOf(stream);
  if (GetConsoleMode(handle, &mode) != 0) {
    // A console shows UTF-16 whatever its code page; redirected output stays UTF-8.
    std::fflush(stream);
    const std::u16string wide = Utf8ToUtf16(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<size_t>(columns) : 80;
}

// The console's own calls: not every console takes escape sequences.
void ShowProgressLine(const std::string& line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(err, &info) == 0) return;
  const COORD start{0, info.dwCursorPosition.Y};
  SetConsoleCursorPosition(err, start);
  WriteText(stderr, line);
  CONSOLE_SCREEN_BUFFER_INFO after{};
  if (GetConsoleScreenBufferInfo(err, &after) == 0 || after.dwCursorPosition.Y != start.Y) return;
  DWORD filled = 0;
  FillConsoleOutputCharacterW(err, L' ', static_cast<DWORD>(info.dwSize.X - after.dwCursorPosition.X),
                              after.dwCursorPosition, &filled);
}

void ClearProgressLine() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(err, &info) == 0) return;
  const COORD start{0, info.dwCursorPosition.Y};
  DWORD filled = 0;
  FillConsoleOutputCharacterW(err, L' ', static_cast<DWORD>(info.dwSize.X), start, &filled);
  SetConsoleCursorPosition(err, start);
}

void CatchInterruptions(const std::atomic<bool>* progressShown) {
  g_progressShown = progressShown;
  SetConsoleCtrlHandler(Interrupted, TRUE);
}

void HoldInterruptions() { g_gate.lock(); }

void LetInterruptionsThrough() {
  g_gate.unlock();
  while (g_pending) Sleep(10);  // the interruption ends the program
  g_gate.lock();
}

void ReleaseInterruptions() { g_gate.unlock(); }
