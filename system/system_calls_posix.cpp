/*
 * Each sys function asks the fault seam first. When a test has set a fault, the function fails as
 * the real call would, returning -1 with errno set, and skips the call. Otherwise it makes the
 * call with the same arguments. Reads and writes may instead be cut short or to zero bytes.
 * Several calls share one SystemCall kind, so a Status fault hits stat, access and readlink alike.
 */
#include "system/system_calls_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "system/fault_seam.h"

namespace {

// True when the call is to fail: errno is then set.
bool Fails(SystemCall call) {
  const Fault fault = FaultBefore(call);
  // Only an Error fault makes the call fail here; any other kind lets it run.
  if (fault.What != Fault::Kind::Error) return false;
  errno = fault.Error;
  return true;
}

// How many bytes a read or a write may move, or -1 for a failure.
ssize_t Allowed(SystemCall call, size_t size) {
  const Fault fault = FaultBefore(call);
  switch (fault.What) {
    case Fault::Kind::Error:
      errno = fault.Error;
      return -1;
    case Fault::Kind::Zero:
      return 0;
    case Fault::Kind::Short:
      // Halves the size but keeps at least one byte, so 10 becomes 5 and 1 stays 1, and a loop
      // that retries still moves data.
      return static_cast<ssize_t>(size > 1 ? size / 2 : size);
    case Fault::Kind::None:
      break;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

namespace sys {

int Open(const char* name, int flags, mode_t mode) {
  return Fails(SystemCall::Open) ? -1 : open(name, flags, mode);  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return Fails(SystemCall::Open) ? -1 : openat(folder, name, flags, mode);  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

ssize_t Read(int fd, void* buffer, size_t size) {
  const ssize_t allowed = Allowed(SystemCall::Read, size);
  // A zero count, from a Zero fault or a zero size, returns 0 without reading, which a reading
  // loop takes for end of file.
  return allowed <= 0 ? allowed : read(fd, buffer, static_cast<size_t>(allowed));
}

ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  const ssize_t allowed = Allowed(SystemCall::Read, size);
  return allowed <= 0 ? allowed : pread(fd, buffer, static_cast<size_t>(allowed), offset);
}

ssize_t Write(int fd, const void* data, size_t size) {
  const ssize_t allowed = Allowed(SystemCall::Write, size);
  return allowed <= 0 ? allowed : write(fd, data, static_cast<size_t>(allowed));
}

int Sync(int fd) { return Fails(SystemCall::Sync) ? -1 : fsync(fd); }

int Close(int fd) {
  // On a faulted close the descriptor is still closed, and the fault's errno is put back after
  // close may have changed it.
  if (!Fails(SystemCall::Close)) return close(fd);
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

int RenameAt(int folder, const char* from, const char* to) {
  return Fails(SystemCall::Rename) ? -1 : renameat(folder, from, folder, to);
}

int RenameAtNoReplace(int folder, const char* from, const char* to) {
  // renameat2 with RENAME_NOREPLACE is Linux's own, and both names are taken within the same
  // folder descriptor.
  return Fails(SystemCall::Rename) ? -1 : renameat2(folder, from, folder, to, RENAME_NOREPLACE);
}

int LinkAt(int folder, const char* from, const char* to) {
  return Fails(SystemCall::Link) ? -1 : linkat(folder, from, folder, to, 0);
}

int Unlink(const char* name) { return Fails(SystemCall::Remove) ? -1 : unlink(name); }

int UnlinkAt(int folder, const char* name) { return Fails(SystemCall::Remove) ? -1 : unlinkat(folder, name, 0); }

int SetMode(int fd, mode_t mode) { return Fails(SystemCall::SetMode) ? -1 : fchmod(fd, mode); }

int SetOwner(int fd, uid_t owner, gid_t group) { return Fails(SystemCall::SetOwner) ? -1 : fchown(fd, owner, group); }

int Stat(const char* name, struct stat* st) { return Fails(SystemCall::Status) ? -1 : stat(name, st); }

int LinkStat(const char* name, struct stat* st) { return Fails(SystemCall::Status) ? -1 : lstat(name, st); }

int HandleStat(int fd, struct stat* st) { return Fails(SystemCall::Status) ? -1 : fstat(fd, st); }

int StatAt(int folder, const char* name, struct stat* st) {
  // With AT_SYMLINK_NOFOLLOW, a link at name is described itself, not its target.
  return Fails(SystemCall::Status) ? -1 : fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW);
}

int Access(const char* name, int mode) {
  // AT_EACCESS checks with the effective user and group, not the real ones.
  return Fails(SystemCall::Status) ? -1 : faccessat(AT_FDCWD, name, mode, AT_EACCESS);
}

int AccessAt(int folder, const char* name, int mode) {
  return Fails(SystemCall::Status) ? -1 : faccessat(folder, name, mode, AT_EACCESS);
}

ssize_t ReadLinkAt(int folder, const char* name, char* buffer, size_t size) {
  return Fails(SystemCall::Status) ? -1 : readlinkat(folder, name, buffer, size);
}

int Lock(int fd, int operation) { return Fails(SystemCall::Lock) ? -1 : flock(fd, operation); }

int MakeFolder(const char* name, mode_t mode) { return Fails(SystemCall::MakeFolder) ? -1 : mkdir(name, mode); }

int Kill(pid_t pid, int signal) { return Fails(SystemCall::Signal) ? -1 : kill(pid, signal); }

int ClearNonBlocking(int fd) {
  if (Fails(SystemCall::SetMode)) return -1;
  const int flags = fcntl(fd, F_GETFL);                             // NOLINT(cppcoreguidelines-pro-type-vararg)
  // Only O_NONBLOCK is cleared; the other status flags read just before are kept.
  return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

int ListFolder(const char* folder, const std::function<void(int folder, const char* name)>& each) {
  if (Fails(SystemCall::Open)) return -1;
  // closedir runs on every return once the stream is open.
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(folder), closedir);
  if (stream == nullptr) return -1;
  if (Fails(SystemCall::Read)) return -1;
  // One stream, read by this thread alone.
  while (const dirent* entry = readdir(stream.get())) {  // NOLINT(concurrency-mt-unsafe)
    // dirfd lets each reach the entry through the At calls, and readdir also hands over . and ..
    // here.
    each(dirfd(stream.get()), entry->d_name);
  }
  return 0;
}

}  // namespace sys
