#include <string>

#include "system/atomic_file.h"
#include "system/system_calls_windows.h"
#include "system/wide_path_windows.h"
#include "system/settings_file.h"

namespace {

// Why a file that stands there is not read, in the system's words.
SettingsAccess Unreadable(SettingsFile& file, DWORD error) {
  file.Problem = SystemMessage(error);
  return SettingsAccess::Unreadable;
}

SettingsAccess ReadAll(HANDLE handle, SettingsFile& file, std::string& bytes, SettingsAccess success) {
  LARGE_INTEGER size{};
  if (sys::GetFileSize(handle, &size) == 0) return Unreadable(file, GetLastError());
  if (size.QuadPart > kMaxSettingsBytes) return SettingsAccess::TooLarge;
  file.Read = SettingsStamp{size.QuadPart};
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (sys::ReadFile(handle, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n) == 0) {
      return Unreadable(file, GetLastError());
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += n;
  }
  bytes.resize(got);
  return success;
}

// Missing is no settings file; anything else that keeps one from being read is a failure.
SettingsAccess NotOpened(SettingsFile& file, DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SettingsAccess::Unavailable
                                                                        : Unreadable(file, error);
}

}  // namespace

SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes, bool forWriting) {
  const std::wstring name = WidePath(path);
  const DWORD attributes = sys::GetFileAttributes(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NotOpened(file, GetLastError());
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    file.Problem = u"not a regular file";
    return SettingsAccess::Unreadable;
  }
  // Ours to rewrite: others may read it meanwhile, not write it. A second copy
  // of the program then gets it only for reading, with others still writing.
  HANDLE held = forWriting ? sys::CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL)
                           : INVALID_HANDLE_VALUE;
  if (held != INVALID_HANDLE_VALUE) {
    FileHandle owned(NativeHandle{held});
    const SettingsAccess read = ReadAll(owned.Native(), file, bytes, SettingsAccess::Writable);
    if (read == SettingsAccess::Writable) file.File = std::move(owned);
    return read;
  }
  DWORD error = ERROR_FILE_NOT_FOUND;
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    const HANDLE opened = sys::CreateFile(name.c_str(), GENERIC_READ, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (opened == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      continue;
    }
    const FileHandle reader(NativeHandle{opened});
    return ReadAll(reader.Native(), file, bytes, SettingsAccess::ReadOnly);
  }
  return NotOpened(file, error);
}

void CloseSettingsFile(SettingsFile& file) {
  file.File.Close();  // releases the hold on the file
}

// The hold shares the file for reading only, so nobody renames or replaces
// it while it is held: the name still leads to it.
bool settings_file::HeldFileIsAt(const FileHandle& held, const NativeName& /*name*/) { return held.Open(); }

bool settings_file::HeldFileIsTarget(const FileHandle& held, const AtomicFile& file) {
  return HeldFileIsAt(held, file.FinalName);
}

// No other program writes into the file while it is held: its size tells all.
SettingsStamp settings_file::StampOf(const FileHandle& held) {
  LARGE_INTEGER size{};
  return sys::GetFileSize(held.Native(), &size) != 0 ? SettingsStamp{size.QuadPart} : SettingsStamp{};
}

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
