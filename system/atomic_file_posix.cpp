#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "system/atomic_file.h"
#include "system/error_text.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"
#include "system/temp_file.h"
#include "system/utf.h"

namespace {

void Fail(AtomicFile& file) {
  if (file.Error == 0 && file.Reason.empty()) file.Error = errno != 0 ? errno : EIO;
}

// Gives temp the name target only where no file of that name stands.
bool RenameWithoutReplacing(const std::string& temp, const std::string& target) {
  if (sys::RenameNoReplace(temp.c_str(), target.c_str()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a new link fails on an existing name too.
  if (sys::Link(temp.c_str(), target.c_str()) == 0) {
    sys::Unlink(temp.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor links (a share): the name is looked at, then taken.
  struct stat st {};
  if (sys::LinkStat(target.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return sys::Rename(temp.c_str(), target.c_str()) == 0;
}

// The mode bits of mode on fd; true also where the file system keeps no
// modes (a share that invents them for its client): there is nothing to keep.
bool CopyMode(int fd, mode_t mode) {
  // The two are one number on Linux, two on other systems.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return sys::SetMode(fd, mode & 07777) == 0 || errno == ENOTSUP || errno == EOPNOTSUPP;
}

// Where a write to name lands: the end of its chain of symbolic links. A link
// is followed only where the kernel's protected_symlinks would follow it for
// anyone: root owns it, or its owner owns what it leads to (or, where that is
// missing yet, is the one about to create it). Any other link is refused, and
// never replaced by a file. False with the reason in file.
bool FollowLinks(AtomicFile& file) {
  std::string name = file.FinalName;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (sys::LinkStat(name.c_str(), &link) != 0) {
      if (errno != ENOENT) Fail(file);
      file.FinalName = name;
      return errno == ENOENT;
    }
    if (!S_ISLNK(link.st_mode)) {
      file.FinalName = name;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = sys::ReadLink(name.c_str(), target, sizeof(target) - 1);
    if (n <= 0) {
      Fail(file);
      return false;
    }
    target[n] = '\0';
    std::string next = target[0] == '/' ? std::string(target) : FolderOfName(name) + target;
    struct stat end {};
    const bool endStands = sys::Stat(next.c_str(), &end) == 0;
    if (!endStands && errno != ENOENT) {
      Fail(file);
      return false;
    }
    const uid_t owner = endStands ? end.st_uid : geteuid();
    if (link.st_uid != 0 && link.st_uid != owner) {
      file.Reason = u"a symbolic link not followed: its owner does not own what it leads to";
      return false;
    }
    name = std::move(next);
  }
  file.Error = ELOOP;
  return false;
}

}  // namespace

bool BeginAtomic(const NativeName& finalName, AtomicTarget target, AtomicFile& file) {
  file.FinalName = finalName;
  if (!FollowLinks(file)) return false;
  const NativeName& name = file.FinalName;
  struct stat old {};
  if (sys::LinkStat(name.c_str(), &old) == 0) {
    if (target == AtomicTarget::CreateOnly) {
      file.Error = EEXIST;
      return false;
    }
    if (!S_ISREG(old.st_mode)) {
      file.Reason = u"not a regular file";
      return false;
    }
    // What a plain create would refuse is not replaced either: the user must
    // be allowed to write the old file. Asked of its permissions, since
    // opening it for writing is refused by some shares that can replace it.
    if (sys::Access(name.c_str(), W_OK) != 0) {
      Fail(file);
      return false;
    }
    file.Replaces = true;
  } else if (errno != ENOENT) {
    Fail(file);
    return false;
  }
  // A new file gets 0666 less the umask, as any new file does.
  file.File =
      FileHandle(CreateTemporary(FolderOfName(name), file.Replaces ? old.st_mode & 07777 : 0666, file.TempName));
  if (!file.File.Open()) {
    Fail(file);
    return false;
  }
  if (file.Replaces) {
    // The umask must not widen or narrow what the old file had; its owner is
    // kept where we may set it.
    if (!CopyMode(file.File.Native(), old.st_mode)) Fail(file);
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        sys::SetOwner(file.File.Native(), old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; anyone else's new file stays their own.
    }
  }
  return file.Error == 0 && file.Reason.empty();
}

bool BeginAtomic(std::u16string_view finalPath, AtomicTarget target, AtomicFile& file) {
  return BeginAtomic(PathBytes(finalPath), target, file);
}

bool atomic_file::WriteSome(FileHandle& file, const char* data, size_t size, size_t& written) {
  for (;;) {
    const ssize_t n = sys::Write(file.Native(), data, size);
    if (n >= 0) {
      written = static_cast<size_t>(n);
      // The disk starts on what is written while the next bytes are made: the
      // fsync before the rename then waits for less. Only a start: no error here.
      sync_file_range(file.Native(), 0, 0, SYNC_FILE_RANGE_WRITE);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

bool atomic_file::MakeDurable(FileHandle& file) {
  if (sys::Sync(file.Native()) != 0) return false;
  // Its pages are on the disk now, and letting them go lets the next file
  // reuse them: 1.2 GB of fresh cache for a long log cost more than the
  // export itself right after another program, and would push out the
  // files other programs keep cached. Only advice: no error here.
  posix_fadvise(file.Native(), 0, 0, POSIX_FADV_DONTNEED);
  return true;
}

bool atomic_file::TakeFinalName(const NativeName& temp, const NativeName& finalName, bool replace) {
  return replace ? sys::Rename(temp.c_str(), finalName.c_str()) == 0 : RenameWithoutReplacing(temp, finalName);
}

void atomic_file::RemoveName(const NativeName& name) { sys::Unlink(name.c_str()); }

void atomic_file::RecordFailure(AtomicFile& file) { Fail(file); }

std::u16string AtomicFailureReason(const AtomicFile& file) {
  if (!file.Reason.empty()) return file.Reason;
  return Utf8ToUtf16(ErrorText(file.Error));
}

void TidyFolderOf(std::u16string_view path) { RemoveStaleTemporaries(FolderOfName(PathBytes(path))); }
