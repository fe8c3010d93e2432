// quarn2dif-batch: converts many logs at once, each exactly as "Convert" in
// the window would with the saved channel settings and nothing typed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "convert/log_file.h"
#include "convert/path_ops.h"
#include "convert/path_text.h"
#include "convert/temp_file.h"
#include "convert/utf.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"

namespace {

constexpr const char* kUsage =
    "Usage: quarn2dif-batch [--settings FILE] LOG...\n"
    "Converts each Quarn log into DIF files beside it, with the channel settings\n"
    "of the window program (the defaults, the log's header, the settings file).\n"
    "Prints each file written. The settings file is never written. A file whose\n"
    "name ends in \".dif\" is skipped: it is an export, not a log.\n"
    "\n"
    "  --settings FILE  the settings file to use; by default the one the window\n"
    "                   program beside this one uses\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

volatile sig_atomic_t g_progressShown = 0;

// Ctrl+C, a kill or a closed terminal: no temporary of ours stays behind. The
// files finished before are listed already.
void Interrupted(int signal) {
  RemoveTemporariesNow();
  if (g_progressShown != 0) (void)!write(STDERR_FILENO, "\r\033[K", 4);
  _exit(128 + signal);
}

sigset_t InterruptionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = Interrupted;
  action.sa_mask = InterruptionSignals();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// While an export runs, an interruption is taken only while a file is being
// written: never between a file's rename and its line in the list.
class InterruptionGate {
 public:
  InterruptionGate() : signals_(InterruptionSignals()) { sigprocmask(SIG_BLOCK, &signals_, nullptr); }
  ~InterruptionGate() { sigprocmask(SIG_UNBLOCK, &signals_, nullptr); }
  InterruptionGate(const InterruptionGate&) = delete;
  InterruptionGate& operator=(const InterruptionGate&) = delete;
  void Open() const {
    sigprocmask(SIG_UNBLOCK, &signals_, nullptr);
    sigprocmask(SIG_BLOCK, &signals_, nullptr);
  }

 private:
  sigset_t signals_;
};

// A path for messages: bytes that are no UTF-8 shown as \xHH.
std::string Shown(std::u16string_view path) { return Utf16ToUtf8(ReadablePath(path)); }

// A file written, for the list on stdout: readable on a terminal, its exact
// bytes for a script that reads the list.
void ListWritten(const std::u16string& file) {
  const std::string name = isatty(STDOUT_FILENO) == 1 ? Shown(file) : PathBytes(file);
  std::printf("%s\n", name.c_str());
  std::fflush(stdout);
}

// Progress for large logs, on a terminal only, at most once a percent.
class TerminalProgress {
 public:
  TerminalProgress(const std::string& name, size_t rows)
      : name_(name), rows_(rows), shown_(rows >= 100000 && isatty(STDERR_FILENO) == 1) {}
  ~TerminalProgress() { Clear(); }
  void Clear() {
    if (shown_ && last_ >= 0) std::fprintf(stderr, "\r\033[K");
    g_progressShown = 0;
    last_ = -1;
  }
  void operator()(int32_t written) {
    if (!shown_) return;
    const int percent = static_cast<int>(100.0 * written / static_cast<double>(rows_));
    if (percent == last_) return;
    last_ = percent;
    g_progressShown = 1;
    std::fprintf(stderr, "\r%s: %d%%", name_.c_str(), percent);
    std::fflush(stderr);
  }

 private:
  std::string name_;
  size_t rows_;
  bool shown_;
  int last_ = -1;
};

bool EndsWithDif(std::u16string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == u".dif";
}

// Converts one log; false when it could not be read or an output not written.
// Files written earlier in the run are never replaced; the files this log
// gave are added to them.
bool ConvertLog(const std::u16string& log, const std::u16string& settingsPath,
                std::vector<FileId>& writtenBefore) {
  ProgramState state;
  ApplyDefaults(state.table);
  state.LogPath = log;
  if (!ReadLog(state.LogPath, state.log, state.table)) {
    if (state.log.OutOfMemory) {
      std::fprintf(stderr, "quarn2dif-batch: not enough memory to read %s\n", Shown(log).c_str());
    } else {
      std::fprintf(stderr, "quarn2dif-batch: %s: cannot be read: %s\n", Shown(log).c_str(),
                   Utf16ToUtf8(LogOpenFailure(state.LogPath)).c_str());
    }
    return false;
  }
  SettingsStore store;
  LoadChannelSettings(store, settingsPath, state.table, state.log.ColumnCount);
  CloseSettings(store);  // nothing was written into it, so the file stays as it is

  ExportGuard guard;
  guard.writtenBefore = writtenBefore;
  TerminalProgress progress(Shown(log), state.log.LogRows.size());
  guard.fileWritten = [&progress](const std::u16string& file) {
    progress.Clear();
    ListWritten(file);
  };
  ExportResult result;
  {
    const InterruptionGate gate;
    result = ExportTable(state, [&progress, &gate](int32_t n) {
      gate.Open();
      progress(n);
    }, guard);
    progress.Clear();
  }
  writtenBefore.insert(writtenBefore.end(), result.WrittenIds.begin(), result.WrittenIds.end());
  if (!result.Ok) {
    std::fprintf(stderr, "quarn2dif-batch: %s: cannot be written: %s\n", Shown(result.FailedFile).c_str(),
                 Utf16ToUtf8(result.Reason).c_str());
  }
  return result.Ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string settingsPath;
  std::vector<std::u16string> logs;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      logs.push_back(PathText(arg));
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("quarn2dif-batch 0.71");
      return 0;
    } else if (arg == "--settings" && i + 1 < argc) {
      settingsPath = PathText(argv[++i]);
    } else if (arg.rfind("--settings=", 0) == 0) {
      settingsPath = PathText(arg.substr(std::strlen("--settings=")));
    } else {
      std::fprintf(stderr, "quarn2dif-batch: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (logs.empty()) {
    std::fprintf(stderr, "quarn2dif-batch: no log given\n%s", kUsage);
    return 2;
  }
  CatchInterruptions();
  if (settingsPath.empty()) {
    // The window program's settings: it stands in the same folder as this one.
    settingsPath = ChooseSettingsPath(DirectoryOf(ProgramPath()) + u"quarn2dif");
  }
  bool allConverted = true;
  std::vector<FileId> written;
  for (const std::u16string& log : logs) {
    // A rerun over a folder must not take the first run's exports for logs.
    if (EndsWithDif(log)) {
      std::fprintf(stderr, "quarn2dif-batch: %s: skipped: a DIF file, not a log\n", Shown(log).c_str());
      continue;
    }
    try {
      allConverted = ConvertLog(log, settingsPath, written) && allConverted;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "quarn2dif-batch: not enough memory to convert %s\n", Shown(log).c_str());
      allConverted = false;
    }
  }
  return allConverted ? 0 : 1;
}
