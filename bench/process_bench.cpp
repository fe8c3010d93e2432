// quarn2dif-batch as a user meets it: a whole process converting a log with
// every channel, against the floor of the same durability (bench/floor), and
// against the Python converter (bench/dif_convert.py), all as processes,
// taking turns in one run. Each is measured on a quiet machine and right after
// another process allocated, touched and freed 2 GiB.
// Programs ending in ".exe" run under Wine (WINEPREFIX as set).
//   process_bench ROWS BATCH FLOOR [PYTHON_SCRIPT]
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "log_generator.h"

// Handed to posix_spawnp, so each child inherits this process's environment, WINEPREFIX included.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wall time of one child process and its peak resident size from wait4's rusage, which Linux
// reports in KiB.
struct Run {
  double Seconds = 0;
  long PeakKiB = 0;
};

// Only a name longer than the suffix counts, so ".exe" alone is run directly.
bool Wine(const std::string& program) { return program.size() > 4 && program.ends_with(".exe"); }

// Runs the command, its output discarded; exits the benchmark when it fails.
Run Time(std::vector<std::string> command) {
  // Wine becomes the program, found on PATH by posix_spawnp, and the Windows program becomes its
  // first argument.
  if (Wine(command[0])) command.insert(command.begin(), "wine");
  std::vector<char*> argv;
  // argv points into command's strings, so command must stay alive until the spawn is done.
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output goes nowhere, so printing costs are not part of its time.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sync();  // every run starts on a disk that has done with the runs before
  // The clock starts after sync, so flushing earlier runs' writes is not counted, while process
  // start-up is.
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 fills usage for this one child, so PeakKiB is its own peak and not a total over earlier
  // runs.
  wait4(pid, &status, 0, &usage);
  Run run;
  run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.PeakKiB = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  // A child killed by a signal or exiting non-zero ends the whole benchmark with status 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", command[0].c_str());
    std::exit(1);
  }
  return run;
}

// Another program that ran a moment ago: 2 GiB allocated, every page touched, freed.
void BigProcessEnded() {
  // The memory belongs to a separate process, so its exit hands 2 GiB of pages back to the system
  // just before a timed run.
  const pid_t pid = fork();
  if (pid == 0) {
    constexpr size_t kBytes = size_t{2} << 30;
    void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) _exit(1);
    // Touching every page makes the kernel really provide all 2 GiB; untouched anonymous memory
    // would cost nothing.
    std::memset(block, 1, kBytes);
    munmap(block, kBytes);
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
}

void Empty(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
}

// The element at size / 2 after sorting: for {1,2,3,4} that is 3, the upper middle value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The entry counts must match, and each name in a must have the same bytes under b; equal counts
// with every name of a found in b mean both folders hold the same names.
bool SameFiles(const fs::path& a, const fs::path& b) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(a)) names.push_back(entry.path().filename().string());
  size_t others = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(b)) ++others;
  if (names.size() != others) return false;
  for (const std::string& name : names) {
    std::FILE* x = std::fopen((a / name).c_str(), "rb");
    std::FILE* y = std::fopen((b / name).c_str(), "rb");
    // A file missing on either side counts as different.
    bool same = x != nullptr && y != nullptr;
    while (same) {
      const int cx = std::fgetc(x);
      // Both files ending at the same byte leaves same true; if one ends first, EOF meets a byte
      // and same becomes false.
      same = cx == std::fgetc(y);
      if (cx == EOF) break;
    }
    if (x != nullptr) std::fclose(x);
    if (y != nullptr) std::fclose(y);
    if (!same) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ROWS BATCH FLOOR [PYTHON_SCRIPT]\n", argv[0]);
    return 2;
  }
  const long long rows = std::atoll(argv[1]);
  const std::string batch = argv[2];
  const std::string floor = argv[3];
  const std::string python = argc > 4 ? argv[4] : "";
  // mkdtemp replaces the X's in place, so pattern then names the created folder.
  char pattern[] = "/tmp/quarn2dif-process-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path work = pattern;
  const fs::path log = work / "bench.csv", ours = work / "ours", floorOut = work / "floor", py = work / "python";
  for (const fs::path& p : {ours, floorOut, py}) fs::create_directory(p);
  if (!WriteBenchLog(log.string(), rows)) return 1;
  {
    std::FILE* ini = std::fopen((work / "all.ini").c_str(), "wb");
    std::fputs("[Channel9]\r\nEnabled = 1\r\n", ini);  // the defaults leave the ninth out
    std::fclose(ini);
  }
  const std::vector<std::string> ourCommand = {batch,          "--settings",  (work / "all.ini").string(),
                                               "--output-dir", ours.string(), log.string()};
  Time(ourCommand);  // learns what the export writes; warms the page cache as any later run finds it
  // The floor is told to write as many files and bytes as this export wrote.
  long long files = 0, bytes = 0;
  for (const auto& entry : fs::directory_iterator(ours)) {
    ++files;
    bytes += static_cast<long long>(entry.file_size());
  }
  const std::vector<std::string> floorCommand = {floor, log.string(), floorOut.string(), std::to_string(files),
                                                 std::to_string(bytes)};

  // The disk alone: the same files written by the floor without reading the log.
  const std::vector<std::string> diskCommand = {floor, "-", floorOut.string(), std::to_string(files),
                                                std::to_string(bytes)};

  // Three rounds above 2 million rows, seven otherwise; either count is odd, so Median takes the
  // true middle.
  const int rounds = rows > 2000000 ? 3 : 7;
  std::vector<double> quiet, quietFloor, after, afterFloor, disk, pythonTimes;
  long peakKiB = 0;
  // The programs take turns within each round, so any drift of the machine falls on all of them
  // alike.
  for (int round = 0; round < rounds; ++round) {
    Empty(ours);
    const Run r = Time(ourCommand);
    quiet.push_back(r.Seconds);
    // Peak memory is taken from the quiet runs only.
    peakKiB = std::max(peakKiB, r.PeakKiB);
    quietFloor.push_back(Time(floorCommand).Seconds);
    Empty(floorOut);
    Empty(ours);
    BigProcessEnded();
    after.push_back(Time(ourCommand).Seconds);
    BigProcessEnded();
    afterFloor.push_back(Time(floorCommand).Seconds);
    Empty(floorOut);
    // The disk-alone run happens only when the batch converter runs natively.
    if (!Wine(batch)) {
      disk.push_back(Time(diskCommand).Seconds);
      Empty(floorOut);
    }
    if (!python.empty() && round < 3) {
      Empty(py);
      pythonTimes.push_back(Time({"python3", python, log.string(), py.string()}).Seconds);
    }
  }
  // ours still holds the last after-run's export and py the last Python output; with no script the
  // check passes.
  const bool pythonSame = python.empty() || SameFiles(ours, py);

  const double logMiB = static_cast<double>(fs::file_size(log)) / (1 << 20);
  const double peakMiB = static_cast<double>(peakKiB) / 1024;
  const double q = Median(quiet), qf = Median(quietFloor), a = Median(after), af = Median(afterFloor);
  const char* system = Wine(batch) ? " under Wine" : "";
  std::printf(
      "whole processes%s, %lld rows (%.1f MiB log; %lld files, %.1f MiB written), median of %d rounds in turns\n",
      system, rows, logMiB, files, static_cast<double>(bytes) / (1 << 20), rounds);
  std::printf("                      quiet      after a 2 GiB process\n");
  std::printf("quarn2dif-batch       %.3f s    %.3f s (%.2f x quiet; target <= 1.10)\n", q, a, a / q);
  std::printf("floor, same files     %.3f s    %.3f s\n", qf, af);
  // The allowed ratio to the floor is 1.2 under Wine and 2 natively.
  const double target = Wine(batch) ? 1.2 : 2;
  std::printf("ratio to the floor    %.2f       %.2f (target <= %.1f)\n", q / qf, a / af, target);
  if (!disk.empty())
    std::printf("the disk alone        %.3f s: the same files written durably, no log read\n", Median(disk));
  // Every ratio must meet its target; with q = 1.00 and a = 1.08 the after/quiet ratio of 1.08
  // passes.
  bool ok = q / qf <= target && a / af <= target && a / q <= 1.10;
  if (!pythonTimes.empty()) {
    const double p = Median(pythonTimes);
    std::printf("Python converter      %.3f s: quarn2dif-batch %.1f x faster (target >= 20)%s\n", p, p / q,
                pythonSame ? "" : "; DIFFERENT FILES");
    ok = ok && p / q >= 20 && pythonSame;
  }
  std::printf("peak memory           %.1f MiB = %.2f x the log (bound 2.5 x + 32 MiB = %.1f MiB)\n", peakMiB,
              peakMiB / logMiB, 2.5 * logMiB + 32);
  // The memory bound for a 100 MiB log is 2.5 × 100 + 32 = 282 MiB.
  ok = ok && peakMiB <= 2.5 * logMiB + 32;
  std::printf("%s\n", ok ? "within targets" : "OUTSIDE TARGETS");
  fs::remove_all(work);
  // Exit 0 means within targets and 3 outside them; 1 is a failed run and 2 is wrong usage.
  return ok ? 0 : 3;
}
