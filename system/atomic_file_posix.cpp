#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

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

int OpenFolder(int at, const char* name, bool followLinks) {
  return sys::OpenAt(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}

// The folder a link's target lies in, opened step by step from where the
// link stands without following any further link: a folder found by its
// path could be swapped for a link to another one after it was checked.
// ELOOP or ENOTDIR where a step is a link.
FileHandle OpenLinkFolder(int linkFolder, std::string_view path) {
  FileHandle folder(NativeHandle{
      OpenFolder(path.starts_with('/') ? AT_FDCWD : linkFolder, path.starts_with('/') ? "/" : ".", false)});
  while (folder.Open() && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string step(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    folder = FileHandle(NativeHandle{OpenFolder(folder.Native(), step.c_str(), false)});
  }
  return folder;
}

// The folder of the name as the caller gave it (its own path, followed as
// given), and the name within it.
bool OpenFolderOf(AtomicFile& file) {
  const NativeName folder = FolderOfName(file.FinalName);
  file.Leaf = file.FinalName.substr(folder.size());
  file.Folder = FileHandle(NativeHandle{OpenFolder(AT_FDCWD, folder.empty() ? "." : folder.c_str(), true)});
  if (!file.Folder.Open()) Fail(file);
  return file.Folder.Open();
}

// Follows the chain of symbolic links at the file's name, each step in a
// folder held open, to where the write lands: file.Folder and file.Leaf then
// name it, and end what stands there (st_mode 0 where nothing does). A link
// is followed only where the kernel's protected_symlinks would follow it for
// anyone: root owns it, or its owner owns what the chain ends at (or, where
// that is missing yet, is the one about to create it). Any other link is
// refused, and never replaced by a file. False with the reason in file.
bool FollowLinks(AtomicFile& file, struct stat& end) {
  std::vector<uid_t> linkOwners;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (sys::StatAt(file.Folder.Native(), file.Leaf.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        Fail(file);
        return false;
      }
      end = {};
      end.st_uid = geteuid();
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      end = st;
      break;
    }
    char target[PATH_MAX];
    const ssize_t n = sys::ReadLinkAt(file.Folder.Native(), file.Leaf.c_str(), target, sizeof(target) - 1);
    if (n <= 0) {
      Fail(file);
      return false;
    }
    const std::string_view path(target, static_cast<size_t>(n));
    linkOwners.push_back(st.st_uid);
    const size_t slash = path.rfind('/');
    const std::string_view folderPart =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    FileHandle next = OpenLinkFolder(file.Folder.Native(), folderPart);
    if (!next.Open()) {
      if (errno == ELOOP || errno == ENOTDIR) {
        file.Reason = u"a symbolic link not followed: its path leads through another link";
      } else {
        Fail(file);
      }
      return false;
    }
    file.Folder = std::move(next);
    file.Leaf = std::string(path.substr(folderPart.size()));
    if (hop == 39) {
      file.Error = ELOOP;
      return false;
    }
  }
  for (const uid_t owner : linkOwners) {
    if (owner != 0 && owner != end.st_uid) {
      file.Reason = u"a symbolic link not followed: its owner does not own what it leads to";
      return false;
    }
  }
  return true;
}

// The file system has no such thing (a share): ENOTSUP and EOPNOTSUPP are
// one number on Linux, two on other systems.
bool NotSupported(int error) {
  // NOLINTNEXTLINE(misc-redundant-expression)
  return error == ENOTSUP || error == EOPNOTSUPP;
}

// The mode bits of mode on fd; true also where the file system keeps no
// modes (a share that invents them for its client): there is nothing to keep.
bool CopyMode(int fd, mode_t mode) { return sys::SetMode(fd, mode & 07777) == 0 || NotSupported(errno); }

// The old file as this run opened it (without following a link, without
// reading it): its permissions and owner are what the new file takes, never
// those of a file found by its name later.
bool OpenOld(AtomicFile& file, struct stat& old) {
  const FileHandle handle(
      NativeHandle{sys::OpenAt(file.Folder.Native(), file.Leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)});
  if (!handle.Open() || sys::HandleStat(handle.Native(), &old) != 0) {
    Fail(file);
    return false;
  }
  if (!S_ISREG(old.st_mode)) {
    file.Reason = u"not a regular file";
    return false;
  }
  // What a plain create would refuse is not replaced either: the user must
  // be allowed to write the old file. Asked of its permissions, since
  // opening it for writing is refused by some shares that can replace it.
  if (sys::AccessAt(file.Folder.Native(), file.Leaf.c_str(), W_OK) != 0) {
    Fail(file);
    return false;
  }
  return true;
}

// Gives the temporary the final name only where no file of that name stands.
bool RenameWithoutReplacing(const AtomicFile& file) {
  const int folder = file.Folder.Native();
  if (sys::RenameAtNoReplace(folder, file.TempName.c_str(), file.Leaf.c_str()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a new link fails on an existing name too.
  if (sys::LinkAt(folder, file.TempName.c_str(), file.Leaf.c_str()) == 0) {
    sys::UnlinkAt(folder, file.TempName.c_str());
    return true;
  }
  // Only a file system without links (a share) goes on; any other failure is one.
  if (errno != EPERM && errno != ENOSYS && !NotSupported(errno)) return false;
  // The name is looked at, then taken.
  struct stat st {};
  if (sys::StatAt(folder, file.Leaf.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return sys::RenameAt(folder, file.TempName.c_str(), file.Leaf.c_str()) == 0;
}

}  // namespace

bool BeginAtomic(const NativeName& finalName, AtomicTarget target, AtomicFile& file) {
  file.FinalName = finalName;
  struct stat old {};
  if (!OpenFolderOf(file) || !FollowLinks(file, old)) return false;
  if (old.st_mode != 0) {
    if (target == AtomicTarget::CreateOnly) {
      file.Error = EEXIST;
      return false;
    }
    if (!OpenOld(file, old)) return false;
    file.Replaces = true;
  }
  // A new file gets 0666 less the umask, as any new file does.
  file.File = FileHandle(CreateTemporary(file.Folder, {}, file.Replaces ? old.st_mode & 07777 : 0666, file.TempName));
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

// The signal handler removes a temporary by its name.
bool atomic_file::KeepTemporary(FileHandle& /*file*/) { return true; }

bool atomic_file::TakeFinalName(const AtomicFile& file) {
  return file.Replaces ? sys::RenameAt(file.Folder.Native(), file.TempName.c_str(), file.Leaf.c_str()) == 0
                       : RenameWithoutReplacing(file);
}

void atomic_file::RemoveTemporaryOf(const AtomicFile& file) {
  sys::UnlinkAt(file.Folder.Native(), file.TempName.c_str());
}

bool atomic_file::MakeFolderDurable(const AtomicFile& file) {
  // Some file systems cannot sync a folder (EINVAL): their names are as safe as they get.
  return sys::Sync(file.Folder.Native()) == 0 || errno == EINVAL;
}

void atomic_file::RecordFailure(AtomicFile& file) { Fail(file); }

std::u16string atomic_file::ErrorWords(int error) { return Utf8ToUtf16(ErrorText(error)); }

void TidyFolderOf(std::u16string_view path) { RemoveStaleTemporaries(FolderOfName(PathBytes(path))); }
