#include <shlobj.h>

#include "system/wide_path_windows.h"
#include "system/settings_place.h"

namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK && path != nullptr) folder = path;
  CoTaskMemFree(path);
  return folder;
}

std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

}  // namespace

bool SettingsFileExists(std::u16string_view path) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderWritable(std::u16string_view folder) {
  // Whether a file can be made there: the one answer that access rights give.
  std::wstring probe = WidePath(folder);
  if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
  probe += L".quarn2dif-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool InstalledProgramFolder(std::u16string_view folder) {
  // The setup program leaves a file beside what it installed, wherever the
  // user chose to install it.
  std::wstring marker = WidePath(folder);
  if (!marker.empty() && marker.back() != L'\\' && marker.back() != L'/') marker += L'\\';
  marker += L"installed-by-setup.txt";
  if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Anything under Program Files counts as installed too; under Wine everyone may write there.
  const std::wstring here = Lower(std::wstring(folder.begin(), folder.end()));
  for (const std::wstring& root : {KnownFolder(FOLDERID_ProgramFiles), KnownFolder(FOLDERID_ProgramFilesX86)}) {
    const std::wstring installed = Lower(root);
    if (!installed.empty() && here.rfind(installed, 0) == 0 &&
        (here.size() == installed.size() || here[installed.size()] == L'\\')) {
      return true;
    }
  }
  return false;
}

std::u16string UserSettingsPath() {
  const std::wstring appData = KnownFolder(FOLDERID_RoamingAppData);
  if (appData.empty()) return {};
  return TextOf(appData + L"\\quarn2dif\\quarn2dif.ini");
}
