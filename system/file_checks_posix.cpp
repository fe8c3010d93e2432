/*
 * Answers the converter's checks on POSIX through the sys wrappers: ReadableFileProblem inspects
 * the descriptor it opened, FolderProblem and SizeOfFile look up the name alone, and errors become
 * errno's text.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/error_text.h"
#include "system/file_checks.h"
#include "system/native_file.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"

std::string ReadableFileProblem(std::u16string_view path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the handle closes on every
  // return.
  const FileHandle file(NativeHandle{sys::Open(PathBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
  if (!file.Open()) return ErrorText(errno);
  struct stat st {};
  const bool regular = sys::HandleStat(file.Native(), &st) == 0 && S_ISREG(st.st_mode);
  return regular ? std::string() : "not a regular file";
}

std::string FolderProblem(std::u16string_view path) {
  struct stat st {};
  if (sys::Stat(PathBytes(path).c_str(), &st) != 0) return ErrorText(errno);
  return S_ISDIR(st.st_mode) ? std::string() : "not a folder";
}

int64_t SizeOfFile(std::u16string_view path) {
  struct stat st {};
  // A failed lookup also gives 0, the same as an empty file.
  return sys::Stat(PathBytes(path).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}
