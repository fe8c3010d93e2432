/*
 * Opens the log on Windows with no sharing, turning the system's failures into the reasons
 * OpenLogFile promises, and reads it in pieces a single ReadFile can take.
 */
#include "system/system_calls_windows.h"
#include "system/log_file.h"
#include "system/wide_path_windows.h"

bool OpenLogFile(std::u16string_view path, LogFile& file, std::u16string& why) {
  // No sharing: a log that another program holds open, the logger included,
  // cannot be opened, and nobody writes it while it is read.
  const std::wstring name = WidePath(path);
  const HANDLE opened =
      sys::CreateFile(name.c_str(), GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Read after the failure only to tell a folder from a plain refusal.
    const DWORD attributes = sys::GetFileAttributes(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      why = u"not a regular file";  // a folder cannot be opened as a file
    } else {
      // Another program holding the file, even for reading, shows as a sharing violation.
      why = error == ERROR_SHARING_VIOLATION ? u"in use by another program" : SystemMessage(error);
    }
    return false;
  }
  FileHandle handle(NativeHandle{opened});
  // A name can open a pipe or a device rather than a file on disk; only disk files are logs.
  if (GetFileType(handle.Native()) != FILE_TYPE_DISK) {
    why = u"not a regular file";
    return false;
  }
  file.File = std::move(handle);
  return true;
}

FileId LogFileId(const LogFile& file) { return HandleFileId(file.File); }

int64_t LogFileSize(const LogFile& file) {
  LARGE_INTEGER size{};
  return sys::GetFileSize(file.File.Native(), &size) != 0 ? static_cast<int64_t>(size.QuadPart) : 0;
}

bool ReadLogBytes(LogFile& file, unsigned char* buffer, size_t capacity, size_t& got, std::u16string& why) {
  DWORD n = 0;
  // ReadFile takes a DWORD count, so at most 1 GiB goes per call; a larger buffer fills over
  // several calls, and a successful read of 0 bytes is the end.
  const DWORD want = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
  if (sys::ReadFile(file.File.Native(), buffer, want, &n) == 0) {
    why = SystemMessage(GetLastError());
    return false;
  }
  got = n;
  return true;
}
