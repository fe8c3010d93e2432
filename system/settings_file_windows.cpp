#include <string>

#include "system/system_calls_windows.h"
#include "system/wide_path_windows.h"
#include "system/settings_file.h"

namespace {

SettingsAccess ReadAll(HANDLE file, std::string& bytes, SettingsAccess success) {
  LARGE_INTEGER size{};
  if (sys::GetFileSize(file, &size) == 0) return SettingsAccess::Unavailable;
  if (size.QuadPart > kMaxSettingsBytes) return SettingsAccess::TooLarge;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (sys::ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n) == 0) {
      return SettingsAccess::Unavailable;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += n;
  }
  bytes.resize(got);
  return success;
}

bool RegularFile(const std::wstring& name) {
  const DWORD attributes = sys::GetFileAttributes(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes, bool forWriting) {
  const std::wstring name = WidePath(path);
  if (!RegularFile(name)) return SettingsAccess::Unavailable;
  // Ours to rewrite: others may read it meanwhile, not write it. A second copy
  // of the program then gets it only for reading, with others still writing.
  HANDLE held = forWriting ? sys::CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL)
                           : INVALID_HANDLE_VALUE;
  if (held != INVALID_HANDLE_VALUE) {
    FileHandle owned(NativeHandle{held});
    const SettingsAccess read = ReadAll(owned.Native(), bytes, SettingsAccess::Writable);
    if (read == SettingsAccess::Writable) file.File = std::move(owned);
    return read;
  }
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    const HANDLE opened = sys::CreateFile(name.c_str(), GENERIC_READ, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (opened == INVALID_HANDLE_VALUE) continue;
    const FileHandle reader(NativeHandle{opened});
    return ReadAll(reader.Native(), bytes, SettingsAccess::ReadOnly);
  }
  return SettingsAccess::Unavailable;
}

void CloseSettingsFile(SettingsFile& file) {
  file.File.Close();  // releases the hold on the file
}

// The hold shares the file for reading only, so nobody renames or replaces
// it while it is held: the name still leads to it.
bool settings_file::HeldFileIsAt(const FileHandle& held, const NativeName& /*name*/) { return held.Open(); }

// Windows replaces no file that is held open: the hold ends just before.
void settings_file::ReleaseBeforeReplacing(SettingsFile& held) { CloseSettingsFile(held); }

// Creates a missing folder and the missing folders above it.
bool settings_file::MakeFolders(const NativeName& folder) {
  if (folder.empty()) return true;
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  const DWORD attributes = sys::GetFileAttributes(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos && !MakeFolders(path.substr(0, slash + 1))) return false;
  return sys::CreateDirectory(path.c_str()) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}
