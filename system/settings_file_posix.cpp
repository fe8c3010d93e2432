#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "system/atomic_file.h"
#include "system/error_text.h"
#include "system/path_text.h"
#include "system/settings_file.h"
#include "system/system_calls_posix.h"
#include "system/utf.h"

namespace {

SettingsStamp StampOfStatus(const struct stat& st) {
  return SettingsStamp{static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                       static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// Why a file that stands there is not read, in the system's words.
SettingsAccess Unreadable(SettingsFile& file, int error) {
  file.Problem = Utf8ToUtf16(ErrorText(error));
  return SettingsAccess::Unreadable;
}

SettingsAccess ReadAll(int fd, SettingsFile& file, std::string& bytes, SettingsAccess success) {
  struct stat st {};
  if (sys::HandleStat(fd, &st) != 0) return Unreadable(file, errno);
  if (!S_ISREG(st.st_mode)) {
    file.Problem = u"not a regular file";
    return SettingsAccess::Unreadable;
  }
  if (st.st_size > kMaxSettingsBytes) return SettingsAccess::TooLarge;
  file.Read = StampOfStatus(st);
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = sys::ReadAt(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Unreadable(file, errno);
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return success;
}

// Missing is no settings file; anything else that keeps one from being read is a failure.
SettingsAccess NotOpened(SettingsFile& file, int error) {
  return error == ENOENT || error == ENOTDIR ? SettingsAccess::Unavailable : Unreadable(file, error);
}

}  // namespace

SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes, bool forWriting) {
  const std::string name = PathBytes(path);
  // Only a regular file is a settings file: a device or a FIFO is never opened.
  struct stat st {};
  if (sys::Stat(name.c_str(), &st) != 0) return NotOpened(file, errno);
  if (!S_ISREG(st.st_mode)) {
    file.Problem = u"not a regular file";
    return SettingsAccess::Unreadable;
  }
  // A second copy of the program that saved meanwhile replaced the file: the
  // lock must be taken on the file that stands there now.
  for (int attempt = 0; forWriting && attempt < 5; ++attempt) {
    FileHandle held(NativeHandle{sys::Open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
    if (!held.Open()) break;
    if (sys::Lock(held.Native(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      // Held by another copy of the program: read it, never write it.
      return ReadAll(held.Native(), file, bytes, SettingsAccess::ReadOnly);
    }
    // A file system without locks is no reason to refuse the file.
    if (!settings_file::HeldFileIsAt(held, name)) continue;
    const SettingsAccess read = ReadAll(held.Native(), file, bytes, SettingsAccess::Writable);
    if (read == SettingsAccess::Writable) file.File = std::move(held);
    return read;
  }
  const FileHandle reader(NativeHandle{sys::Open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
  if (!reader.Open()) return NotOpened(file, errno);
  return ReadAll(reader.Native(), file, bytes, SettingsAccess::ReadOnly);
}

void CloseSettingsFile(SettingsFile& file) {
  file.File.Close();  // releases the hold on the file
}

bool settings_file::HeldFileIsAt(const FileHandle& held, const NativeName& name) {
  struct stat open {};
  struct stat now {};
  return sys::HandleStat(held.Native(), &open) == 0 && sys::Stat(name.c_str(), &now) == 0 &&
         open.st_dev == now.st_dev && open.st_ino == now.st_ino;
}

bool settings_file::HeldFileIsTarget(const FileHandle& held, const AtomicFile& file) {
  struct stat open {};
  struct stat now {};
  return sys::HandleStat(held.Native(), &open) == 0 &&
         sys::StatAt(file.Folder.Native(), file.Leaf.c_str(), &now) == 0 && open.st_dev == now.st_dev &&
         open.st_ino == now.st_ino;
}

SettingsStamp settings_file::StampOf(const FileHandle& held) {
  struct stat st {};
  return sys::HandleStat(held.Native(), &st) == 0 ? StampOfStatus(st) : SettingsStamp{};
}

// Linux replaces a file held open: the hold lasts until the new file has its name.
void settings_file::ReleaseBeforeReplacing(SettingsFile& /*held*/) {}

// Creates a missing folder and the missing folders above it, private to the
// user as the XDG folders are.
bool settings_file::MakeFolders(const NativeName& folder) {
  if (folder.empty()) return true;
  struct stat st {};
  if (sys::Stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
  return sys::MakeFolder(folder.c_str(), 0700) == 0 || errno == EEXIST;
}
