#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "system/atomic_file.h"
#include "system/path_text.h"
#include "system/temp_file.h"
#include "system/settings_file.h"

namespace {

bool ReadAll(int fd, std::string& bytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return true;
}

bool SameFile(int fd, const std::string& name) {
  struct stat open {};
  struct stat now {};
  return fstat(fd, &open) == 0 && stat(name.c_str(), &now) == 0 && open.st_dev == now.st_dev &&
         open.st_ino == now.st_ino;
}

// Where a save writes: the end of a chain of symbolic links, which may not
// exist yet; "" for a loop or a chain too long to follow.
std::string SaveTarget(std::string name) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char target[PATH_MAX];
    const ssize_t n = readlink(name.c_str(), target, sizeof(target) - 1);
    if (n <= 0) return {};
    target[n] = '\0';
    name = target[0] == '/' ? std::string(target) : FolderOfName(name) + target;
  }
  return {};
}

// Creates a missing folder and the missing folders above it, private to the
// user as the XDG folders are.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// bytes as the file at target, through the one atomic write.
bool SaveAtomically(const std::string& target, AtomicTarget how, const std::string& bytes) {
  RemoveStaleTemporaries(FolderOfName(target));
  AtomicFile file;
  return BeginAtomic(target, how, file) && WriteAtomic(file, bytes.data(), bytes.size()) && CommitAtomic(file);
}

}  // namespace

SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes, bool forWriting) {
  const std::string name = PathBytes(path);
  // Only a regular file is a settings file: a device or a FIFO is never opened.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SettingsAccess::Unavailable;
  // A second copy of the program that saved meanwhile replaced the file: the
  // lock must be taken on the file that stands there now.
  for (int attempt = 0; forWriting && attempt < 5; ++attempt) {
    FileHandle held(NativeHandle{open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
    if (!held.Open()) break;
    if (flock(held.value(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      // Held by another copy of the program: read it, never write it.
      return ReadAll(held.value(), bytes) ? SettingsAccess::ReadOnly : SettingsAccess::Unavailable;
    }
    // A file system without locks is no reason to refuse the file.
    if (!SameFile(held.value(), name)) continue;
    if (!ReadAll(held.value(), bytes)) return SettingsAccess::Unavailable;
    file.File = std::move(held);
    return SettingsAccess::Writable;
  }
  const FileHandle reader(NativeHandle{open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)});
  if (!reader.Open()) return SettingsAccess::Unavailable;
  const bool read = ReadAll(reader.value(), bytes);
  return read ? SettingsAccess::ReadOnly : SettingsAccess::Unavailable;
}

bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes) {
  // Only the file this run holds: the end of the chain of links must still be it.
  const std::string target = SaveTarget(PathBytes(path));
  if (!held.File.Open() || target.empty() || !SameFile(held.File.value(), target)) return false;
  return SaveAtomically(target, AtomicTarget::ReplaceOrCreate, bytes);
}

bool CreateSettingsFile(std::u16string_view path, const std::string& bytes) {
  const std::string name = PathBytes(path);
  const std::string target = SaveTarget(name);
  struct stat st {};
  // A loop of links, or anything at all that stands there already, is left alone.
  if (target.empty() || lstat(target.c_str(), &st) == 0) return false;
  if (target == name && !MakeFolders(FolderOfName(name))) return false;
  return SaveAtomically(target, AtomicTarget::CreateOnly, bytes);
}

void CloseSettingsFile(SettingsFile& file) {
  file.File.Close();  // releases the hold on the file
}
