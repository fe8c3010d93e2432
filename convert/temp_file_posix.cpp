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

namespace {

constexpr std::string_view kPrefix = ".quarn2dif-";
constexpr std::string_view kSuffix = ".tmp";

// The names a signal handler may have to remove: plain memory, no allocation.
constexpr int kSlots = 4;
char g_names[kSlots][PATH_MAX];
volatile sig_atomic_t g_used[kSlots];

std::atomic<unsigned> g_counter{0};

void Remember(const std::string& name) {
  if (name.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] != 0) continue;
    std::memcpy(g_names[i], name.c_str(), name.size() + 1);
    g_used[i] = 1;
    return;
  }
}

// Reads digits from text at pos; false when there are none.
bool TakeNumber(std::string_view text, size_t& pos, unsigned long& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 12) {
    value = value * 10 + static_cast<unsigned long>(text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

// "-PID-N" at the end of name, starting at pos.
bool EndsInPidAndNumber(std::string_view name, size_t pos, unsigned long& pid) {
  unsigned long number = 0;
  if (pos >= name.size() || name[pos] != '-') return false;
  ++pos;
  if (!TakeNumber(name, pos, pid) || pos >= name.size() || name[pos] != '-') return false;
  ++pos;
  return TakeNumber(name, pos, number) && pos == name.size();
}

// The process that made a temporary of ours, or 0 when name is none of ours.
// Earlier versions named them ".NAME.dif.part-PID-N" and ".NAME.ini.tmp-PID-N".
unsigned long OwnerOf(std::string_view name) {
  unsigned long pid = 0;
  if (name.substr(0, kPrefix.size()) == kPrefix && name.size() > kPrefix.size() + kSuffix.size() &&
      name.substr(name.size() - kSuffix.size()) == kSuffix) {
    const std::string_view middle = name.substr(kPrefix.size() - 1, name.size() - kPrefix.size() - kSuffix.size() + 1);
    return EndsInPidAndNumber(middle, 0, pid) ? pid : 0;
  }
  if (name.empty() || name[0] != '.') return 0;
  for (const std::string_view marker : {std::string_view(".dif.part"), std::string_view(".ini.tmp")}) {
    const size_t at = name.rfind(marker);
    if (at != std::string_view::npos && at > 1 && EndsInPidAndNumber(name, at + marker.size(), pid)) {
      return pid;
    }
  }
  return 0;
}

bool ProcessGone(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

NativeHandle CreateTemporary(const NativeName& folder, unsigned mode, NativeName& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + std::string(kPrefix) + std::to_string(getpid()) + "-" +
           std::to_string(g_counter.fetch_add(1)) + std::string(kSuffix);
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
    if (!ProcessGone(OwnerOf(entry->d_name))) continue;
    struct stat st {};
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
