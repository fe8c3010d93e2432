#include "system/file_id.h"
#include "system/system_calls_windows.h"
#include "system/wide_path_windows.h"

bool FileIdOf(std::u16string_view path, FileId& id) {
  // No access to the data is asked for, so no other program's sharing stands in the way.
  const HANDLE file = sys::CreateFile(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FileHandle held(NativeHandle{file});
  id = HandleFileId(held);
  return id.Known();
}

FileId HandleFileId(const FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (sys::GetFileInformation(file.Native(), &info) == 0) return {};
  return FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
