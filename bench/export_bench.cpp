// Reads a log and exports it with every channel enabled, as the program's
// "Convert" does, and compares that with the floor of the same machine:
// reading the log's bytes and writing as many bytes into as many files, each
// made durable and renamed as the export does. Also measured: the export when
// every output file exists already, and one core only.
// On Windows (under Wine) each measurement runs in the benchmark's own process.
//   export_bench [ROWS] [FOLDER]
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "convert/channel_table.h"
#include "convert/dif_export.h"
#include "convert/log_reader.h"
#include "system/utf.h"
#include "floor_io.h"
#include "log_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one measurement gives back. The Linux child sends it whole through a pipe as raw bytes, so
// it holds only plain numbers. Seconds runs from before the log is read to the end of the export,
// ReadSeconds to the end of the read alone.
struct Outcome {
  double Seconds = 0;
  double ReadSeconds = 0;
  long PeakKiB = 0;
  long long BytesOut = 0;
  int Files = 0;
};

// Log and Folder come first, so main fills them in order with braces. OneCore keeps the measured
// run on the first processor.
struct Setup {
  std::string Log;
  std::string Folder;
  bool KeepOldFiles = false;  // replace the last round's files instead of writing new ones
  bool OneCore = false;
};

// Gives -1 when the file is missing or cannot be asked, and never throws; RemoveExport stops at
// the first -1.
long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(path), ec);
  return ec ? -1 : static_cast<long long>(size);
}

#ifdef _WIN32
// Runs in this process: the affinity mask 1 allows only the first processor, and the peak working
// set is read once the run ends.
Outcome Measure(Outcome (*run)(const Setup&), const Setup& setup) {
  if (setup.OneCore) SetProcessAffinityMask(GetCurrentProcess(), 1);
  Outcome o = run(setup);
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  o.PeakKiB = static_cast<long>(counters.PeakWorkingSetSize / 1024);
  return o;
}
#else
// Runs one measurement in a child, so that its peak memory is its own.
Outcome Measure(Outcome (*run)(const Setup&), const Setup& setup) {
  // The pipe brings the child's Outcome back to the parent; any failure here ends the benchmark
  // with 1.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    if (setup.OneCore) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(0, &one);
      sched_setaffinity(0, sizeof(one), &one);
    }
    Outcome o = run(setup);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux, as PeakKiB expects.
    o.PeakKiB = usage.ru_maxrss;
    if (write(pipeFds[1], &o, sizeof(o)) != static_cast<ssize_t>(sizeof(o))) _exit(1);
    // Uses _exit rather than exit, so the child neither flushes stdio buffers copied from the
    // parent nor runs exit handlers.
    _exit(0);
  }
  // The parent closes its write end, so a child that dies without writing gives a short read
  // instead of a wait forever.
  close(pipeFds[1]);
  Outcome o;
  if (read(pipeFds[0], &o, sizeof(o)) != static_cast<ssize_t>(sizeof(o))) std::exit(1);
  close(pipeFds[0]);
  waitpid(pid, nullptr, 0);
  return o;
}
#endif

void Remove(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(path), ec);
}

// Removes bench.dif, then bench_01.dif, bench_02.dif and on; %02d pads only to two digits, so 100
// gives bench_100.dif. It stops at the first number with no file.
void RemoveExport(const std::string& folder) {
  Remove(folder + "/bench.dif");
  for (int f = 1; f <= 9999; ++f) {
    char name[64];
    std::snprintf(name, sizeof(name), "/bench_%02d.dif", f);
    if (FileSize(folder + name) < 0) break;
    Remove(folder + name);
  }
}

Outcome Convert(const Setup& setup) {
  if (!setup.KeepOldFiles) RemoveExport(setup.Folder);  // new files, as the floor writes
  const auto start = Clock::now();
  ChannelTable table;
  ApplyDefaults(table);
  LogData data;
  // Any failure exits with 1; in a child, the parent's read then comes up short and it exits with
  // 1 too.
  if (!ReadLog(Utf8ToUtf16(setup.Log), data, table)) std::exit(1);
  const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Column 0 stays as the table left it; columns 1 to ColumnCount - 1 are enabled, then labelled.
  for (int32_t k = 1; k < data.ColumnCount; ++k) table[k].Enabled = 1;
  DeriveLabels(table, data.ColumnCount);
  ExportOptions options;
  options.Log = data.LogId;
  const std::u16string logPath = Utf8ToUtf16(setup.Log);
  const ExportResult result = DifExport({.LogPath = logPath,
                                         .Rows = data.LogRows,
                                         .ColumnCount = data.ColumnCount,
                                         .Table = table,
                                         .TupleWidth = data.ColumnCount},
                                        {}, options);
  Outcome o;
  o.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  o.ReadSeconds = readSeconds;
  if (!result.Ok) std::exit(1);
  o.Files = static_cast<int>(result.Written.size());
  for (const auto& name : result.Written) o.BytesOut += FileSize(Utf16ToUtf8(name));
  return o;
}

// Set by main before the floor runs: what the export wrote.
long long gFloorBytes = 0;
int gFloorFiles = 0;

// Times only WriteFloor; its files are removed after the clock stops, so each round writes new
// ones, as Convert does.
Outcome Floor(const Setup& setup) {
  const auto start = Clock::now();
  if (!WriteFloor(setup.Log, setup.Folder, gFloorFiles, gFloorBytes)) std::exit(1);
  Outcome o;
  o.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int f = 0; f < gFloorFiles; ++f) Remove(FloorFile(setup.Folder, f));
  return o;
}

// The best of several rounds of run.
Outcome Best(Outcome (*run)(const Setup&), const Setup& setup, int rounds) {
  // Round 0 is always taken, so the result is a real run once rounds is at least 1; with 0 rounds
  // the Outcome is all zeros.
  Outcome best;
  for (int round = 0; round < rounds; ++round) {
    const Outcome o = Measure(run, setup);
    if (round == 0 || o.Seconds < best.Seconds) best = o;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  std::string folder = argc > 2 ? argv[2] : "";
  if (folder.empty()) {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    // Tries up to 100 random names under the temporary folder. create_directory is false where the
    // name exists already, so the next name is tried.
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
      const auto candidate = base / ("quarn2dif-bench-" + std::to_string(std::random_device{}()));
      if (std::filesystem::create_directory(candidate, ec)) folder = candidate.string();
    }
    if (folder.empty()) return 1;
  }
  Setup setup{folder + "/bench.csv", folder};
  if (!WriteBenchLog(setup.Log, rows)) {
    std::perror(setup.Log.c_str());
    return 1;
  }
  const long long logBytes = FileSize(setup.Log);
  // Big logs get fewer rounds: 3 above 2000000 rows, 7 otherwise.
  const int rounds = rows > 2000000 ? 3 : 7;

  // The export and the floor take turns, so that both see the same machine.
  Outcome best;
  Outcome bestFloor;
  for (int round = 0; round < rounds; ++round) {
    const Outcome c = Measure(Convert, setup);
    if (round == 0 || c.Seconds < best.Seconds) best = c;
    // This round's floor writes what this round's export wrote, in as many files.
    gFloorBytes = c.BytesOut;
    gFloorFiles = c.Files;
    const Outcome f = Measure(Floor, setup);
    if (round == 0 || f.Seconds < bestFloor.Seconds) bestFloor = f;
  }
  Setup replacing = setup;
  // The loop's last Convert left its files, so this export replaces them instead of writing new
  // ones.
  replacing.KeepOldFiles = true;
  const Outcome durable = Best(Convert, replacing, rounds);
  Setup single = setup;
  single.OneCore = true;
  const Outcome oneCore = Best(Convert, single, rounds);

  const double logMiB = static_cast<double>(logBytes) / (1 << 20);
  const double peakMiB = static_cast<double>(best.PeakKiB) / 1024;
  // The memory target grows with the log: a 100 MiB log allows 2.5 x 100 + 32 = 282 MiB.
  const double memoryBound = 2.5 * logMiB + 32;
  const double ratio = best.Seconds / bestFloor.Seconds;
  std::printf("log: %lld rows, %.1f MiB; export: %d files, %.1f MiB; best of %d rounds\n", rows, logMiB, best.Files,
              static_cast<double>(best.BytesOut) / (1 << 20), rounds);
  std::printf("read + export, both cores: %.3f s (read %.3f s, export %.3f s)\n", best.Seconds, best.ReadSeconds,
              best.Seconds - best.ReadSeconds);
  std::printf("floor (read the bytes, write as many): %.3f s; ratio %.2f (target <= 3)\n", bestFloor.Seconds, ratio);
  std::printf("read + export, one core: %.3f s; ratio %.2f\n", oneCore.Seconds, oneCore.Seconds / bestFloor.Seconds);
  std::printf("read + export, every output existing: %.3f s\n", durable.Seconds);
  std::printf("peak memory: %.1f MiB = %.2f x the log (bound 2.5 x + 32 MiB = %.1f MiB)\n", peakMiB, peakMiB / logMiB,
              memoryBound);
  // Only a folder made here is cleaned up; one given as the second argument keeps the log and the
  // export.
  if (argc <= 2) {
    Remove(setup.Log);
    RemoveExport(folder);
    Remove(folder);
  }
  const bool ok = ratio <= 3 && peakMiB <= memoryBound;
  std::printf("%s\n", ok ? "within targets" : "OUTSIDE TARGETS");
  return ok ? 0 : 3;
}
