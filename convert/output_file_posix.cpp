#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "convert/output_file.h"
#include "convert/file_mode_posix.h"
#include "convert/path_text.h"
#include "convert/temp_file.h"
#include "convert/utf.h"

namespace {

void Fail(OutputFile& file) {
  if (file.error == 0 && file.reason.empty()) file.error = errno != 0 ? errno : EIO;
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

bool CreateOutput(std::u16string_view finalPath, OutputFile& file) {
  file.finalName = PathBytes(finalPath);
  unsigned mode = 0666;  // less the umask, as for any new file
  struct stat old {};
  if (stat(file.finalName.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      file.reason = u"not a regular file";
      return false;
    }
    // What a plain create would refuse is not replaced either. Only opening
    // it tells: a share may call a file writable that its server refuses.
    const int probe = open(file.finalName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
      Fail(file);
      return false;
    }
    close(probe);
    file.replaces = true;
    mode = old.st_mode & 07777;
  }
  file.file = FileHandle(CreateTemporary(FolderOf(file.finalName), mode, file.tempName));
  if (!file.file.Open()) {
    Fail(file);
    return false;
  }
  if (file.replaces) {
    // The umask must not widen or narrow what the old file had; its owner is
    // kept where we may set it.
    if (!CopyMode(file.file.value(), old.st_mode)) Fail(file);
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(file.file.value(), old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; anyone else's new file stays their own.
    }
  }
  return file.error == 0;
}

bool WriteOutput(OutputFile& file, const char* data, size_t size) {
  while (file.error == 0 && file.reason.empty() && size > 0) {
    const ssize_t n = write(file.file.value(), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(file);
    } else {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  return file.error == 0 && file.reason.empty();
}

void AbandonOutput(OutputFile& file) {
  TemporaryClosing(file.tempName);
  file.file.Close();
  if (!file.tempName.empty()) {
    unlink(file.tempName.c_str());
    ForgetTemporary(file.tempName);
  }
  file.tempName.clear();
}

bool CommitOutput(OutputFile& file) {
  if (!file.file.Open() && file.error == 0 && file.reason.empty()) {
    errno = EBADF;
    Fail(file);
  }
  // The contents reach the disk before the name does: after a power cut the
  // final name holds either the old file or the whole new one.
  if (file.error == 0 && file.reason.empty() && fsync(file.file.value()) != 0) Fail(file);
  if (file.file.Open()) {
    TemporaryClosing(file.tempName);
    if (!file.file.Close()) Fail(file);
  }
  if (file.error == 0 && file.reason.empty() &&
      rename(file.tempName.c_str(), file.finalName.c_str()) != 0) {
    Fail(file);
  }
  if (file.error != 0 || !file.reason.empty()) {
    AbandonOutput(file);
    return false;
  }
  ForgetTemporary(file.tempName);
  file.tempName.clear();
  // The file is complete under its name; a folder that cannot be synced
  // leaves that name to the file system's own schedule.
  SyncFolder(FolderOf(file.finalName));
  return true;
}

std::u16string OutputFailureReason(const OutputFile& file) {
  if (!file.reason.empty()) return file.reason;
  return Utf8ToUtf16(std::strerror(file.error));
}

void TidyOutputFolder(std::u16string_view path) { RemoveStaleTemporaries(FolderOf(PathBytes(path))); }
