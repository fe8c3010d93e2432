/*
 * Windows versions of the log file calls. The log is opened with no sharing and must be a disk
 * file. It is identified by volume serial number and file index, so different names for the same
 * file compare equal. Reads are capped per call, and LogOpenFailure reconstructs why an open
 * failed by repeating it.
 */
#include "convert/log_file.h"
#include "convert/wide_path_windows.h"

namespace {

// No sharing: a log that another program holds open, the logger included,
// cannot be opened, and nobody writes it while it is read.
HANDLE OpenExclusively(std::u16string_view path) {
  // A share mode of 0 makes the open fail with a sharing violation while any other handle to the
  // file is open.
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

bool OpenLogFile(std::u16string_view path, LogFile& file) {
  const HANDLE handle = OpenExclusively(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Rejects handles that are not disk files, such as pipes or character devices.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return false;
  }
  file.file.value = handle;
  return true;
}

FileId LogFileId(const LogFile& file) {
  BY_HANDLE_FILE_INFORMATION info {};
  if (GetFileInformationByHandle(file.file.value, &info) == 0) return {};
  // The two 32-bit index halves are combined into one 64-bit number, high half first.
  return FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

int64_t LogFileSize(const LogFile& file) {
  LARGE_INTEGER size {};
  return GetFileSizeEx(file.file.value, &size) != 0 ? static_cast<int64_t>(size.QuadPart) : 0;
}

size_t ReadLogBytes(LogFile& file, unsigned char* buffer, size_t capacity) {
  DWORD got = 0;
  // ReadFile takes a DWORD count, so each call asks for at most 1 GiB; larger buffers are filled
  // over several calls. A failed ReadFile returns 0, which callers treat as the end.
  const DWORD want = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
  return ReadFile(file.file.value, buffer, want, &got, nullptr) != 0 ? got : 0;
}

void CloseLogFile(LogFile& file) {
  if (file.file.Open()) CloseHandle(file.file.value);
  file.file = {};
}

std::u16string LogOpenFailure(std::u16string_view path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  // A directory is reported as not a regular file.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return u"not a regular file";
  const HANDLE handle = OpenExclusively(path);
  // If the exclusive open succeeds now, the earlier failure is taken to be the file-type check,
  // not a lock.
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return u"not a regular file";
  }
  const DWORD error = GetLastError();
  // Only a sharing violation is reported as being in use; any other error uses the system's own
  // message.
  return error == ERROR_SHARING_VIOLATION ? u"in use by another program" : SystemMessage(error);
}
