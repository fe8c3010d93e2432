/*
 * Creates uniquely named temporary files in a folder and removes them again, either one at a time,
 * all at once, or when a dead process left them behind. CreateTemporary builds each name from the
 * process id and a process-wide counter, creates it exclusively and records it in one of four
 * fixed slots. ForgetTemporary frees that slot, and RemoveTemporariesNow unlinks whatever the
 * slots still hold. RemoveStaleTemporaries deletes regular files whose owning process no longer
 * exists.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "convert/temp_file.h"
#include "convert/temp_name.h"

namespace {

// The names a signal handler may have to remove: plain memory, no allocation.
constexpr int kSlots = 4;
char g_names[kSlots][PATH_MAX];
// A slot's flag is set only after its name has been copied in.
volatile sig_atomic_t g_used[kSlots];

std::atomic<unsigned> g_counter{0};

void Remember(const std::string& name) {
  // A name too long for its buffer, or one arriving while all four slots are taken, is not
  // recorded, so RemoveTemporariesNow will not remove that file.
  if (name.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] != 0) continue;
    std::memcpy(g_names[i], name.c_str(), name.size() + 1);
    g_used[i] = 1;
    return;
  }
}

bool ProcessGone(unsigned long pid) {
  // Zero, which TemporaryOwner returns for names that are not ours, and ids outside pid_t's range
  // never count as gone. Signal 0 only probes, and EPERM means the process exists, so only ESRCH
  // counts as gone.
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

NativeHandle CreateTemporary(const NativeName& folder, unsigned mode, NativeName& name) {
  // Up to 100 counter values are tried. Only EEXIST moves on to the next one; any other error
  // stops at once, clears name and returns an empty handle.
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + TemporaryName<char>(static_cast<unsigned long>(getpid()), g_counter.fetch_add(1));
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      Remember(name);
      return NativeHandle{fd};
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return {};
}

void ForgetTemporary(const NativeName& name) {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] != 0 && name == g_names[i]) g_used[i] = 0;
  }
}

void RemoveStaleTemporaries(const NativeName& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (!ProcessGone(TemporaryOwner(std::string_view(entry->d_name)))) continue;
    struct stat st {};
    // Symlinks are not followed and only regular files are unlinked.
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(dirFd, entry->d_name, 0);
    }
  }
  closedir(dir);
}

void RemoveTemporariesNow() {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] != 0) unlink(g_names[i]);
  }
}
