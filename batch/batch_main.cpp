// quarn2dif-batch: converts many logs at once, each exactly as "Convert" in
// the window would with the saved channel settings and nothing typed.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "batch/console.h"
#include "app/program_state.h"
#include "app/window_layout.h"
#include "app/window_arguments.h"
#include "system/log_file.h"
#include "convert/path_ops.h"
#include "system/path_text.h"
#include "system/utf.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"
#include "system/error_text.h"
#include "system/file_checks.h"
#include "system/program_path.h"

namespace {

constexpr const char* kProgram = "quarn2dif-batch";

std::string UsageText() {
  std::string text =
      "Usage: quarn2dif-batch [OPTION]... LOG...\n"
      "Converts each Quarn log into DIF files, exactly as \"Convert\" in the window\n"
      "program does with the saved channel settings, and prints each file as soon as\n"
      "it is written. A log of more than 65536 rows gives numbered files (_01.dif,\n"
      "_02.dif, ...). An argument whose name ends in \".dif\" is skipped: it is an\n"
      "export, not a log. No file written earlier in the same run is replaced.\n"
      "\n"
      "  --settings FILE    take the channel settings from FILE, which must exist;\n"
      "                     without it, from the settings file of the window program\n"
      "                     in this program's folder (beside it for a portable copy,\n"
      "                     ";
  text += kInstalledSettingsPlace;
  text +=
      " for an installed one),\n"
      "                     or the defaults where there is none. The settings file is\n"
      "                     never written.\n"
      "  --output-dir DIR   write the DIF files into DIR instead of beside each log,\n"
      "                     under the same names (for logs on a read-only card)\n"
      "  --help             show this help and exit\n"
      "  --version          show the version and licence and exit\n"
      "\n"
      "Progress is shown on stderr when it is a terminal, for logs of 4 MiB or more.\n"
      "\n"
      "Exit status:\n"
      "  0  every log was converted\n"
      "  1  a log could not be read, an output could not be written, or the list\n"
      "     of files could not be printed\n"
      "  2  the command line was wrong, or the --settings file cannot be read\n"
      "  129, 130, 143  interrupted by ";
  text += kInterruptions;
  text +=
      ";\n"
      "     the file being written is removed, the files listed before are complete\n";
  return text;
}

std::atomic<bool> g_progressShown{false};

// While an export runs, an interruption is taken only while a file is being
// written: never between a file's rename and its line in the list.
class InterruptionGate {
 public:
  InterruptionGate() { HoldInterruptions(); }
  ~InterruptionGate() { ReleaseInterruptions(); }
  InterruptionGate(const InterruptionGate&) = delete;
  InterruptionGate& operator=(const InterruptionGate&) = delete;
  // Only where a gate is held: a member, though it reads nothing of it.
  void Open() const { LetInterruptionsThrough(); }  // NOLINT(readability-convert-member-functions-to-static)
};

// A path for messages: bytes that are no UTF-8 shown as \xHH.
std::string Shown(std::u16string_view path) { return Utf16ToUtf8(ReadablePath(path)); }

void Complain(const std::string& message) { WriteText(stderr, std::string(kProgram) + ": " + message + "\n"); }

// The list of files written goes to stdout; a failure to print it is an error.
bool g_stdoutFailed = false;

void ListWritten(const std::u16string& file) {
  const bool written = WriteText(stdout, ListedName(file) + "\n");
  if ((!written || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && !g_stdoutFailed) {
    g_stdoutFailed = true;
    Complain(std::string("write error: ") + ErrorText(errno));
  }
}

// Progress for large logs, on a terminal only, cut to its width and cleared
// when done: "reading NAME: 45%", then "writing NAME: 45%".
class TerminalProgress {
 public:
  TerminalProgress(std::u16string_view log, int64_t logBytes)
      : name_(ReadablePath(log)), shown_(logBytes >= (4 << 20) && IsTerminal(stderr)) {}
  ~TerminalProgress() { Clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Show(const char* what, int64_t done, int64_t total) {
    if (!shown_ || total <= 0) return;
    const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
    if (percent == last_ && what == what_) return;
    last_ = percent;
    what_ = what;
    g_progressShown = true;
    ShowProgressLine(Line(what, percent));
  }
  void Clear() {
    if (shown_ && last_ >= 0) ClearProgressLine();
    g_progressShown = false;
    last_ = -1;
  }

 private:
  // The line fits one column short of the terminal's width, so that it never
  // wraps: the name loses its middle first.
  std::string Line(const char* what, int percent) const {
    const size_t columns = TerminalColumns();
    const std::u16string tail = u": " + Utf8ToUtf16(std::to_string(percent)) + u"%";
    const std::u16string head = Utf8ToUtf16(what) + u" ";
    std::u16string name = name_;
    const size_t room = columns - 1 > head.size() + tail.size() ? columns - 1 - head.size() - tail.size() : 0;
    if (name.size() > room) {
      if (room < 5) {
        name.clear();
      } else {
        const size_t keep = room - 3;
        name.replace(keep / 2, name.size() - keep, u"...");
      }
    }
    std::u16string line = head + name + tail;
    if (line.size() > columns - 1) line = line.substr(line.size() - (columns - 1));
    return Utf16ToUtf8(line);
  }

  std::u16string name_;
  bool shown_;
  int last_ = -1;
  const char* what_ = nullptr;
};

bool EndsWithDif(std::u16string_view name) {
  if (name.size() < 4) return false;
  std::u16string ending(name.substr(name.size() - 4));
  if (kNamesIgnoreCase) {
    for (char16_t& c : ending) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  return ending == u".dif";
}

struct Run {
  std::set<std::u16string> Warned;  // the ranges warned of already, once a run each
  std::u16string SettingsPath;
  SettingsStore Settings;       // read once, never written
  std::u16string OutputFolder;  // "" beside each log
  std::vector<FileId> Written;  // every file this run wrote
};

// A Min or Max that no reader takes as a number goes into the file as it is
// (files and readers may rely on those bytes), but not in silence.
void WarnOfRanges(const ProgramState& state, Run& run) {
  for (int k = 1; k < state.Log.ColumnCount && k < kChannelSlots; ++k) {
    const Channel& c = state.Table[k];
    if (c.Enabled == 0) continue;
    for (const auto& [field, text] : {std::pair{u"Min", &c.Min}, std::pair{u"Max", &c.Max}}) {
      const std::u16string problem = RangeProblem(*text, FirstExported(state, k));
      const std::u16string said = c.Name + u"\n" + field + u"\n" + *text;
      if (problem.empty() || !run.Warned.insert(said).second) continue;
      Complain("warning: channel " + std::to_string(k) + " (" + Utf16ToUtf8(ChannelCalled(c.Name)) + "), " +
               Utf16ToUtf8(field) + " \"" + Utf16ToUtf8(*text) + "\": " + Utf16ToUtf8(problem));
    }
  }
}

// Converts one log; false when it could not be read or an output not written.
bool ConvertLog(const std::u16string& log, Run& run) {
  TerminalProgress progress(log, SizeOfFile(log));
  ProgramState state;
  const bool read =
      OpenLog(state, log, [&progress](int64_t done, int64_t total) { progress.Show("reading", done, total); });
  progress.Clear();
  if (!read) {
    if (state.Log.OutOfMemory) {
      Complain("not enough memory to read " + Shown(log));
    } else {
      Complain(Shown(log) + ": cannot be read: " + Utf16ToUtf8(state.Log.ReadFailure));
    }
    return false;
  }
  ApplyChannelSettings(run.Settings, state.Table, state.Log.ColumnCount);
  WarnOfRanges(state, run);

  ExportOptions options;
  options.OutputFolder = run.OutputFolder;
  options.WrittenBefore = run.Written;
  options.GiveBack = &state.Log.LogRows;  // each log is converted once
  options.FileWritten = [&progress](const std::u16string& file) {
    progress.Clear();
    ListWritten(file);
  };
  const auto rows = static_cast<int64_t>(state.Log.LogRows.size());
  ExportResult result;
  {
    const InterruptionGate gate;
    result = ExportTable(
        state,
        [&progress, &gate, rows](int64_t n) {
          gate.Open();
          progress.Show("writing", n, rows);
        },
        options);
    progress.Clear();
  }
  run.Written.insert(run.Written.end(), result.WrittenIds.begin(), result.WrittenIds.end());
  if (!result.Ok) Complain(Shown(result.FailedFile) + ": cannot be written: " + Utf16ToUtf8(result.Reason));
  return result.Ok;
}

// --help and --version: a text on stdout, which must reach it.
int PrintText(const char* text) {
  const bool written = WriteText(stdout, text);
  if (std::fclose(stdout) == 0 && written) return 0;
  Complain(std::string("write error: ") + ErrorText(errno));
  return 1;
}

int UsageError(const std::string& message) {
  Complain(message);
  WriteText(stderr, std::string("Try '") + kProgram + " --help' for more information.\n");
  return 2;
}

// Reads the options into run; an exit status where the run ends with them
// (--help, --version, a usage error).
std::optional<int> ReadOptions(int argc, char** argv, Run& run, bool& settingsGiven) {
  enum { kSettings = 1, kOutputDir, kHelp, kVersion };
  static const option kOptions[] = {{"settings", required_argument, nullptr, kSettings},
                                    {"output-dir", required_argument, nullptr, kOutputDir},
                                    {"help", no_argument, nullptr, kHelp},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages are ours, each one line
  for (;;) {
    // Arguments are read before any thread starts.
    const int option = getopt_long(argc, argv, ":", kOptions, nullptr);  // NOLINT(concurrency-mt-unsafe)
    if (option == -1) return std::nullopt;
    switch (option) {
      case kSettings:
        run.SettingsPath = ArgumentText(optarg);
        settingsGiven = true;
        break;
      case kOutputDir:
        run.OutputFolder = ArgumentText(optarg);
        break;
      case kHelp:
        return PrintText(UsageText().c_str());
      case kVersion:
        return PrintText(Utf16ToUtf8(VersionText(u"quarn2dif-batch")).c_str());
      case ':':
        return UsageError(std::string("option '") + argv[optind - 1] + "' requires an argument");
      default:
        if (optopt != 0) return UsageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        return UsageError(std::string("unrecognized or ambiguous option '") + argv[optind - 1] + "'");
    }
  }
}

// The settings file and the output folder, checked and opened: false (exit
// status 2) where one cannot be used.
bool OpenPlaces(Run& run, bool settingsGiven) {
  if (settingsGiven) {
    const std::string problem = ReadableFileProblem(run.SettingsPath);
    if (!problem.empty()) {
      Complain(Shown(run.SettingsPath) + ": cannot be read: " + problem);
      return false;
    }
  } else {
    // The window program's settings: it stands in the same folder as this one.
    run.SettingsPath = ChooseSettingsPath(DirectoryOf(ProgramPath()) + u"quarn2dif");
  }
  if (!run.OutputFolder.empty()) {
    const std::string problem = FolderProblem(run.OutputFolder);
    if (!problem.empty()) {
      Complain(Shown(run.OutputFolder) + ": " + problem);
      return false;
    }
    if (run.OutputFolder.back() != u'/' && run.OutputFolder.back() != u'\\') run.OutputFolder += kSeparator;
  }
  OpenSettings(run.Settings, run.SettingsPath, false);
  if (!run.Settings.Refused.empty()) {
    Complain(Shown(run.SettingsPath) + ": cannot be read: " + Utf16ToUtf8(run.Settings.Refused));
    return false;
  }
  return true;
}

// Converts each log in turn; whether every one was.
bool ConvertAll(const std::vector<std::u16string>& logs, Run& run) {
  bool allConverted = true;
  for (const std::u16string& log : logs) {
    // A rerun over a folder must not take the first run's exports for logs.
    if (EndsWithDif(log)) {
      Complain(Shown(log) + ": skipped: a DIF file, not a log");
      continue;
    }
    try {
      allConverted = ConvertLog(log, run) && allConverted;
    } catch (const std::bad_alloc&) {
      Complain("not enough memory to convert " + Shown(log));
      allConverted = false;
    }
  }
  return allConverted;
}

}  // namespace

int RunBatch(int argc, char** argv) {
  Run run;
  bool settingsGiven = false;
  if (const std::optional<int> ended = ReadOptions(argc, argv, run, settingsGiven)) return *ended;
  std::vector<std::u16string> logs;
  for (int i = optind; i < argc; ++i) logs.push_back(ArgumentText(argv[i]));
  if (logs.empty()) return UsageError("no log given");
  if (!OpenPlaces(run, settingsGiven)) return 2;

  CatchInterruptions(&g_progressShown);
  const bool allConverted = ConvertAll(logs, run);
  if (std::fclose(stdout) != 0 && !g_stdoutFailed) {
    g_stdoutFailed = true;
    Complain(std::string("write error: ") + ErrorText(errno));
  }
  return allConverted && !g_stdoutFailed ? 0 : 1;
}
