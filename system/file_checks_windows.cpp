/*
 * Answers the converter's checks on Windows: ReadableFileProblem refuses folders by their
 * attributes and then proves the file opens for reading, FolderProblem reads attributes only, and
 * SizeOfFile asks an opened handle.
 */
#include <windows.h>

#include "system/error_text.h"
#include "system/file_checks.h"
#include "system/native_file.h"
#include "system/system_calls_windows.h"
#include "system/utf.h"
#include "system/wide_path_windows.h"

std::string ReadableFileProblem(std::u16string_view path) {
  const std::wstring name = WidePath(path);
  const DWORD attributes = sys::GetFileAttributes(name.c_str());
  // Attributes that cannot be read skip this test, so the open below reports the system's reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return "not a regular file";
  const HANDLE opened = sys::CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL);
  if (opened == INVALID_HANDLE_VALUE) return Utf16ToUtf8(SystemMessage(GetLastError()));
  // Wrapped only so that the handle is closed on return.
  const FileHandle file(NativeHandle{opened});
  return {};
}

std::string FolderProblem(std::u16string_view path) {
  const DWORD attributes = sys::GetFileAttributes(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Utf16ToUtf8(SystemMessage(GetLastError()));
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? std::string() : "not a folder";
}

int64_t SizeOfFile(std::u16string_view path) {
  // No data access and full sharing, so a file held by another program can still be sized; backup
  // semantics lets a folder open too.
  const FileHandle file(
      NativeHandle{sys::CreateFile(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS)});
  LARGE_INTEGER size{};
  if (!file.Open() || sys::GetFileSize(file.Native(), &size) == 0) return 0;
  return size.QuadPart;
}
