/*
 * POSIX versions of the test helpers: a unique scratch folder, file queries, and limits applied to
 * the calling process. RunInChild forks, so any limit or privilege drop made inside the body stays
 * in the child and leaves the test runner untouched. RunAsUser combines RunInChild with
 * DropPrivileges, and LimitMemoryGrowth measures the current address space before capping it.
 */
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): nothing sets it meanwhile
  // An empty TMPDIR counts as unset, and mkdtemp rewrites the trailing X's in place, which is why
  // the pattern is a mutable string.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quarn2dif-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

unsigned long long FreeBytes(const std::string& folder) {
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return 0;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  // A failed fork or waitpid gives -1, the same answer as a child killed by a signal.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LimitFileSize(long bytes) {
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  limit.rlim_max = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

bool DropPrivileges() {
  if (geteuid() != 0) return true;
  const gid_t nobodyGroup = 65534;
  const uid_t nobody = 65534;
  // The groups and gid are set before the uid, because a process that has already given up root
  // can no longer change them.
  return setgroups(0, nullptr) == 0 && setgid(nobodyGroup) == 0 && setuid(nobody) == 0;
}

int RunAsUser(const std::function<int()>& body) {
  return RunInChild([&] { return DropPrivileges() ? body() : 120; });
}

void LimitMemoryGrowth(unsigned long long extra) {
  std::ifstream status("/proc/self/status");
  std::string line;
  unsigned long long sizeKiB = 0;
  while (std::getline(status, line)) {
    // VmSize is in KiB: "VmSize:   20480 kB" gives 20480, so the cap becomes 20 MiB plus extra. If
    // no such line is found, the cap is extra alone.
    if (line.rfind("VmSize:", 0) == 0) sizeKiB = std::stoull(line.substr(7));
  }
  struct rlimit limit {};
  limit.rlim_cur = static_cast<rlim_t>(sizeKiB * 1024 + extra);
  limit.rlim_max = limit.rlim_cur;
  setrlimit(RLIMIT_AS, &limit);
}

void WriteHugeSparseFile(const std::string& path) {
  WriteBytes(path, "");
  if (truncate(path.c_str(), 4LL << 30) != 0) throw std::runtime_error("truncate failed");
}
