#include <string>

#include "system/atomic_file.h"
#include "system/temp_file.h"
#include "system/wide_path_windows.h"
#include "system/settings_file.h"

namespace {

bool ReadAll(HANDLE file, std::string& bytes) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) == 0 || size.QuadPart > (1LL << 30)) return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr) == 0) return false;
    if (n == 0) break;  // the file shrank meanwhile
    got += n;
  }
  bytes.resize(got);
  return true;
}

bool RegularFile(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Creates a missing folder and the missing folders above it.
bool MakeFolders(const std::wstring& folder) {
  if (folder.empty()) return true;
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos && !MakeFolders(path.substr(0, slash + 1))) return false;
  return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes, bool forWriting) {
  const std::wstring name = WidePath(path);
  if (!RegularFile(name)) return SettingsAccess::Unavailable;
  // Ours to rewrite: others may read it meanwhile, not write it. A second copy
  // of the program then gets it only for reading, with others still writing.
  HANDLE held = forWriting ? CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                           : INVALID_HANDLE_VALUE;
  if (held != INVALID_HANDLE_VALUE) {
    FileHandle owned(NativeHandle{held});
    if (!ReadAll(owned.value(), bytes)) return SettingsAccess::Unavailable;
    file.File = std::move(owned);
    return SettingsAccess::Writable;
  }
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    const HANDLE opened =
        CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) continue;
    const FileHandle reader(NativeHandle{opened});
    return ReadAll(reader.value(), bytes) ? SettingsAccess::ReadOnly : SettingsAccess::Unavailable;
  }
  return SettingsAccess::Unavailable;
}

bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes) {
  if (!held.File.Open()) return false;
  const std::wstring target = WidePath(path);
  RemoveStaleTemporaries(FolderOfName(target));
  AtomicFile file;
  if (!BeginAtomic(target, AtomicTarget::ReplaceOrCreate, file) || !WriteAtomic(file, bytes.data(), bytes.size())) {
    return false;
  }
  // Windows replaces no file that is held open: the hold ends here.
  CloseSettingsFile(held);
  return CommitAtomic(file);
}

bool CreateSettingsFile(std::u16string_view path, const std::string& bytes) {
  const std::wstring target = WidePath(path);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;  // something stands there
  if (!MakeFolders(FolderOfName(target))) return false;
  RemoveStaleTemporaries(FolderOfName(target));
  AtomicFile file;
  return BeginAtomic(target, AtomicTarget::CreateOnly, file) && WriteAtomic(file, bytes.data(), bytes.size()) &&
         CommitAtomic(file);
}

void CloseSettingsFile(SettingsFile& file) {
  file.File.Close();  // releases the hold on the file
}
