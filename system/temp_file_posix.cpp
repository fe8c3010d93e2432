#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include "system/system_calls_posix.h"
#include "system/temp_file.h"

namespace {

// The temporaries a signal handler may have to remove: plain memory, no
// allocation. A slot is claimed and filled, then marked Creating before its
// file is made, so that the handler, which marks the end first, either sees
// it or its creator sees the end and makes nothing: no temporary can be made
// once the cleanup has begun.
constexpr int kSlots = 16;
enum SlotState : int {
  kFree,
  kFilling,   // claimed, its name being written
  kCreating,  // its file being made, by thread Creator
  kHeld,      // its file made
  kCleaning,  // the handler is removing it; the process is ending
};
struct Slot {
  std::atomic<int> State{kFree};
  std::atomic<int> Fd{-1};
  std::atomic<int> Folder{-1};  // the folder the name is in; open while the slot is not free
  std::atomic<pid_t> Creator{0};
  char Name[NAME_MAX + 1]{};
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);
Slot g_slots[kSlots];
std::atomic<bool> g_ending{false};

std::atomic<unsigned> g_counter{0};

// A slot for name in folder, marked Creating; nullptr, with errno set, when
// none is free (a temporary that a run could not remove at an interruption
// must not be written) or the process is ending.
Slot* Claim(const std::string& name, int folder) {
  if (name.size() > NAME_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.State.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.Name, name.c_str(), name.size() + 1);
    slot.Folder.store(folder);
    slot.Fd.store(-1);
    slot.Creator.store(gettid());
    slot.State.store(kCreating);
    if (!g_ending.load()) return &slot;
    slot.State.store(kFree);
    errno = EINTR;
    return nullptr;
  }
  errno = EMFILE;  // more temporaries open at once than any export makes
  return nullptr;
}

// Frees a slot the normal way; one the handler took stays with it, as the
// process is ending.
void Release(Slot& slot, SlotState from) {
  int expected = from;
  if (slot.State.compare_exchange_strong(expected, kFree)) return;
  while (slot.State.load() == kCleaning) pause();
}

// The first line of a short file; "" when it cannot be read.
std::string FirstLine(const char* path) {
  const FileHandle file(NativeHandle{sys::Open(path, O_RDONLY | O_CLOEXEC)});
  char buffer[256];
  const ssize_t n = file.Open() ? sys::Read(file.Native(), buffer, sizeof(buffer)) : -1;
  if (n <= 0) return {};
  const std::string_view text(buffer, static_cast<size_t>(n));
  return std::string(text.substr(0, text.find('\n')));
}

// When process pid started, in clock ticks after boot; 0 when unknown, and
// gone set when there is no such process.
uint64_t StartOf(uint64_t pid, bool& gone) {
  gone = false;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const FileHandle file(NativeHandle{sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC)});
  if (!file.Open()) {
    // /proc may hide other users' processes (hidepid), or be missing: only
    // the system's answer that no such process exists says it is gone.
    gone = pid <= static_cast<uint64_t>(INT_MAX) && sys::Kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    return 0;
  }
  char buffer[1024];
  const ssize_t n = sys::Read(file.Native(), buffer, sizeof(buffer) - 1);
  if (n <= 0) return 0;
  const std::string_view stat(buffer, static_cast<size_t>(n));
  // The name in parentheses may hold anything; the fields after it do not.
  size_t pos = stat.rfind(')');
  for (int field = 2; field < 22 && pos != std::string_view::npos; ++field) {
    pos = stat.find(' ', pos);
    if (pos != std::string_view::npos) ++pos;
  }
  if (pos == std::string_view::npos) return 0;
  buffer[n] = 0;
  return std::strtoull(buffer + pos, nullptr, 10);
}

TemporaryOwner FindThisProcess() {
  TemporaryOwner owner;
  owner.Pid = static_cast<uint64_t>(getpid());
  bool gone = false;
  owner.Start = StartOf(owner.Pid, gone);
  // The boot names the machine and the boot; the PID namespace the process
  // space within it (a container shares the boot).
  const std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
  char pids[64] = {};
  const ssize_t n = sys::ReadLinkAt(AT_FDCWD, "/proc/self/ns/pid", pids, sizeof(pids) - 1);
  if (!boot.empty() && n > 0 && owner.Start != 0) owner.MachineSpace = SpaceHash(boot + "\n" + pids);
  return owner;
}

}  // namespace

Maker MakerOf(const TemporaryOwner& owner) {
  bool gone = false;
  const uint64_t start = StartOf(owner.Pid, gone);
  return gone || (start != 0 && start != owner.Start) ? Maker::Ended : Maker::Running;
}

TemporaryOwner ThisProcessOwner() {
  // A forked child is another process: it looks again.
  static std::mutex mutex;
  static TemporaryOwner owner;
  static pid_t known = 0;
  const std::lock_guard<std::mutex> lock(mutex);
  if (known != getpid()) {
    owner = FindThisProcess();
    known = getpid();
  }
  return owner;
}

NativeHandle CreateTemporary(const FileHandle& folder, const NativeName& /*folderName*/, unsigned mode,
                             NativeName& name) {
  const TemporaryOwner self = ThisProcessOwner();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName<char>(self, g_counter.fetch_add(1));
    Slot* const slot = Claim(name, folder.Native());
    if (slot == nullptr) break;
    const int fd =
        sys::OpenAt(folder.Native(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      slot->Fd.store(fd);
      int expected = kCreating;
      if (slot->State.compare_exchange_strong(expected, kHeld)) return NativeHandle{fd};
      while (slot->State.load() == kCleaning) pause();  // the handler removes it and ends the process
    }
    const int error = errno;
    Release(*slot, kCreating);
    errno = error;
    if (fd >= 0 || errno != EEXIST) break;
  }
  name.clear();
  return {};
}

void ForgetTemporaryHandle(const NativeName& name) {
  for (Slot& slot : g_slots) {
    if (slot.State.load() == kHeld && name == slot.Name) slot.Fd.store(-1);
  }
}

void ForgetTemporary(const NativeName& name) {
  for (Slot& slot : g_slots) {
    if (slot.State.load() == kHeld && name == slot.Name) {
      slot.Fd.store(-1);
      Release(slot, kHeld);
    }
  }
}

void ListFolderEntries(const NativeName& folder, const std::function<void(const FolderEntry&)>& each) {
  sys::ListFolder(folder.empty() ? "." : folder.c_str(), [&each](int dirFd, const char* name) {
    each(FolderEntry{name,
                     [dirFd, name]() -> int64_t {
                       struct stat st {};
                       if (sys::StatAt(dirFd, name, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
                       return std::max<int64_t>(std::time(nullptr) - st.st_mtime, 0);
                     },
                     [dirFd, name] { sys::UnlinkAt(dirFd, name); }});
  });
}

void RemoveTemporariesNow() {
  g_ending.store(true);
  const pid_t self = gettid();
  for (Slot& slot : g_slots) {
    int state = slot.State.load();
    // Another thread's temporary being made is waited for: it is made and
    // then removed here, or never made. One still being named will see the
    // end and make nothing.
    while (state == kCreating && slot.Creator.load() != self) state = slot.State.load();
    if (state != kCreating && state != kHeld) continue;
    // Made meanwhile by this thread's own interrupted call, or held: ours now.
    if (!slot.State.compare_exchange_strong(state, kCleaning) &&
        !(state == kHeld && slot.State.compare_exchange_strong(state, kCleaning))) {
      continue;
    }
    // A share may refuse to remove a file that is still open.
    const int fd = slot.Fd.exchange(-1);
    if (fd >= 0) sys::Close(fd);
    sys::UnlinkAt(slot.Folder.load(), slot.Name);
  }
}
