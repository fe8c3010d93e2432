#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/error_text.h"
#include "system/log_file.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"
#include "system/utf.h"

bool OpenLogFile(std::u16string_view path, LogFile& file, std::u16string& why) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  FileHandle fd(NativeHandle{sys::Open(PathBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
  if (!fd.Open()) {
    why = Utf8ToUtf16(ErrorText(errno));
    return false;
  }
  struct stat st {};
  if (sys::HandleStat(fd.Native(), &st) != 0) {
    why = Utf8ToUtf16(ErrorText(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = u"not a regular file";
    return false;
  }
  sys::ClearNonBlocking(fd.Native());
  // Another program holding the lock may still be writing the log. A file
  // system without locks is no reason to refuse it.
  if (sys::Lock(fd.Native(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    why = u"in use by another program";
    return false;
  }
  file.File = std::move(fd);
  return true;
}

FileId LogFileId(const LogFile& file) { return HandleFileId(file.File); }

int64_t LogFileSize(const LogFile& file) {
  struct stat st {};
  return sys::HandleStat(file.File.Native(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool ReadLogBytes(LogFile& file, unsigned char* buffer, size_t capacity, size_t& got, std::u16string& why) {
  for (;;) {
    const ssize_t n = sys::Read(file.File.Native(), buffer, capacity);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return true;
    }
    if (errno != EINTR) {
      why = Utf8ToUtf16(ErrorText(errno));
      return false;
    }
  }
}
