#include <shlobj.h>

#include "system/wide_path_windows.h"
#include "system/settings_place.h"
#include "system/system_calls_windows.h"

namespace {

// The shell's library and the one that frees what it gives are loaded only
// when a folder is asked for: a program started with its settings named
// never loads them, nor what they load in turn (the window system's).
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): how a function is found by name
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  using GetPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
  using Free = void(WINAPI*)(LPVOID);
  static const auto getPath = SystemFunction<GetPath>(L"shell32.dll", "SHGetKnownFolderPath");
  static const auto freeMemory = SystemFunction<Free>(L"ole32.dll", "CoTaskMemFree");
  if (getPath == nullptr || freeMemory == nullptr) return {};
  wchar_t* path = nullptr;
  std::wstring folder;
  if (getPath(id, 0, nullptr, &path) == S_OK && path != nullptr) folder = path;
  freeMemory(path);
  return folder;
}

// A folder's name as the file system compares it: backslashes, no
// separator at the end; the case is left to the comparison.
std::wstring Plain(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

// Whether folder is root or inside it, letters compared as the file system does.
bool Within(const std::wstring& folder, const std::wstring& root) {
  if (root.empty() || folder.size() < root.size()) return false;
  if (folder.size() > root.size() && folder[root.size()] != L'\\') return false;
  const int length = static_cast<int>(root.size());
  return CompareStringOrdinal(folder.c_str(), length, root.c_str(), length, TRUE) == CSTR_EQUAL;
}

}  // namespace

bool SettingsFileExists(std::u16string_view path) {
  return sys::GetFileAttributes(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderWritable(std::u16string_view folder) {
  // Whether a file can be made there: the one answer that access rights give.
  std::wstring probe = WidePath(folder);
  if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
  probe += L".quarn2dif-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file =
      sys::CreateFile(probe.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
  if (file == INVALID_HANDLE_VALUE) return false;
  sys::CloseHandle(file);
  return true;
}

bool InstalledProgramFolder(std::u16string_view folder) {
  // The setup program leaves a file beside what it installed, wherever the
  // user chose to install it.
  std::wstring marker = WidePath(folder);
  if (!marker.empty() && marker.back() != L'\\' && marker.back() != L'/') marker += L'\\';
  marker += L"installed-by-setup.txt";
  if (sys::GetFileAttributes(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Anything under Program Files counts as installed too; under Wine everyone may write there.
  const std::wstring here = Plain(std::wstring(folder.begin(), folder.end()));
  for (const std::wstring& root : {KnownFolder(FOLDERID_ProgramFiles), KnownFolder(FOLDERID_ProgramFilesX86)}) {
    if (Within(here, Plain(root))) return true;
  }
  return false;
}

std::u16string UserSettingsPath() {
  const std::wstring appData = KnownFolder(FOLDERID_RoamingAppData);
  if (appData.empty()) return {};
  return TextOf(appData + L"\\quarn2dif\\quarn2dif.ini");
}
