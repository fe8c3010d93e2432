// quarn2dif-batch against the window's "Convert", and its messages.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <map>

#include "app/stage_driver.h"
#include "app/window_presenter.h"
#include "system/utf.h"
#include "support/convert_log.h"
#include "support/temp_dir.h"

namespace {

// Code stays -1 unless the converter exited normally, and Signal stays 0 unless a signal killed
// it, so a test can tell an exit status from a death.
struct Output {
  int Code = -1;
  int Signal = 0;  // the signal it died of
  std::string Out;
  std::string Err;
};

// Starts the batch converter with args, its output going into files; as
// root or as an unprivileged user, with a limit on its memory if asked.
// The batch converter where an unprivileged user can run it: the build may
// lie in a folder only its owner may enter (root's home).
const std::string& ProgramAnyoneCanRun() {
  // A function-local static: the folder and the copy inside it are made on the first call and then
  // shared by every later test in the process.
  static const TempDir dir;
  static const std::string path = [] {
    // 0755 on the folder lets a user other than its owner enter it and reach the copy.
    chmod(dir.Path().c_str(), 0755);
    std::string copy = dir.File("quarn2dif-batch");
    // The copy holds the same bytes as BATCH_PROGRAM, so a test run through it checks the same
    // converter.
    WriteBytes(copy, ReadBytes(BATCH_PROGRAM));
    // execv needs the execute bits, so the copy gets them here for every user.
    chmod(copy.c_str(), 0755);
    return copy;
  }();
  return path;
}

// With outFile "", stdout stays as the caller left it. Signals start with
// their default action, but for those in ignored.
pid_t StartBatch(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                 bool asUser = false, unsigned long long memoryLimit = 0, const std::vector<int>& ignored = {},
                 long fileSizeLimit = 0) {
  // The path is resolved in the parent, before fork, so the static copy above is made once in the
  // test process; if the child made it instead, each child would copy the program again.
  const std::string program = asUser ? ProgramAnyoneCanRun() : BATCH_PROGRAM;
  const pid_t pid = fork();
  if (pid == 0) {
    // O_TRUNC empties a capture file left by an earlier use; an empty outFile keeps the inherited
    // stdout, which AClosedPipeIsAWriteErrorNotTheEnd uses to hand the child a pipe.
    if (!outFile.empty()) dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDOUT_FILENO);
    dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDERR_FILENO);
    // Ignored signals stay ignored across execv, and the test runner may have ignored some of
    // these; resetting them makes SIG_DFL the starting point, so that only the list in ignored
    // differs from it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    for (const int signal : ignored) std::signal(signal, SIG_IGN);
    // The exit status 99 marks a failed DropPrivileges, apart from the converter's own 0, 1 and 2.
    // It comes after the redirects, which are opened first.
    if (asUser && !DropPrivileges()) _exit(99);
    // Zero means no file-size limit; AFileSizeLimitIsAWriteError passes 1'000'000 and
    // ALogOfEmptyLinesStaysWithinTheMemoryBound passes 4096.
    if (fileSizeLimit != 0) LimitFileSize(fileSizeLimit);
    if (memoryLimit != 0) {
      struct rlimit limit {};
      // Soft and hard limit are the same, so the converter cannot raise its own address space;
      // with 1ULL << 30 it gets 1 GiB.
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(memoryLimit);
      setrlimit(RLIMIT_AS, &limit);
    }
    // argv[0] is the program's path, as a shell would pass it; the arguments follow in order.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs the argument array to end in a null pointer.
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv failed; _exit leaves the forked copy of the test process without
    // running its exit handlers or flushing its buffered output a second time.
    _exit(98);
  }
  // In the parent, the child is left running; the caller must reap it, through Finish or waitpid.
  return pid;
}

// Blocks until the child ends, then reads the capture files, whose contents are complete once it
// has ended.
Output Finish(pid_t pid, const std::string& outFile, const std::string& errFile) {
  int status = 0;
  waitpid(pid, &status, 0);
  Output o;
  o.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // With no outFile, stdout went elsewhere and Out stays empty.
  if (!outFile.empty()) o.Out = ReadBytes(outFile);
  o.Err = ReadBytes(errFile);
  return o;
}

// Each run gets a capture folder of its own, so the outputs of two runs never mix.
Output RunBatch(const std::vector<std::string>& args, bool asUser = false, unsigned long long memoryLimit = 0) {
  TempDir capture;
  chmod(capture.Path().c_str(), 0777);  // the user writes the output there
  const std::string out = capture.File("out");
  const std::string err = capture.File("err");
  return Finish(StartBatch(args, out, err, asUser, memoryLimit), out, err);
}

// An empty settings file: the defaults, and nothing of this machine's own.
const std::string& NoSettings() {
  // Same pattern as ProgramAnyoneCanRun: one empty file for the whole test process, made on the
  // first call.
  static const TempDir dir;
  static const std::string path = [] {
    chmod(dir.Path().c_str(), 0755);  // readable for an unprivileged user too
    WriteBytes(dir.File("empty.ini"), "");
    return dir.File("empty.ini");
  }();
  return path;
}

// Only some keys are set for each channel, so the rest come from the defaults; channel 2 is
// disabled, and channel 1's name and unit are checked in the output as "Air_fuel (AFR)".
const std::string kSettings =
    "; edited by hand\n[Channel1]\nName = Air fuel\nUnit = AFR\nColor = 255\n[Channel2]\nEnabled = 0\n"
    "[Channel3]\nName = Boost-Pressure 2\nMax = 3\n";

TEST(BatchConverter, WritesWhatTheWindowsConvertWrites) {
  TempDir windowDir;
  TempDir batchDir;
  // Four columns, so that the disabled channel 2 sits between enabled ones.
  const std::vector<std::string> columns = {"Lambda", "RPM", "MAP", "EGT"};
  // One log and three at once: the window converts them all with the first one's table.
  const std::vector<std::vector<std::pair<std::string, int>>> runs = {
      {{"day 1.csv", 70000}},  // two files
      {{"day 1.csv", 70000}, {"day 2.csv", 5}, {"day 3.csv", 1}}};
  // The second run reuses both folders, so it converts day 1 again over the first run's output;
  // the final listing shows only the eight entries left at the end.
  for (const auto& logs : runs) {
    std::vector<std::u16string> windowLogs;
    // The batch converter is given its settings explicitly; the window path gets windowDir's
    // quarn2dif.ini through RunStages below.
    std::vector<std::string> batchArguments = {"--settings", batchDir.File("settings.ini")};
    for (const auto& [name, rows] : logs) {
      windowLogs.push_back(Utf8ToUtf16(WriteLog(windowDir, name, columns, rows)));
      batchArguments.push_back(WriteLog(batchDir, name, columns, rows));
    }
    WriteBytes(windowDir.File("quarn2dif.ini"), kSettings);
    WriteBytes(batchDir.File("settings.ini"), kSettings);

    Frontend frontend;
    // The logs are passed on the command line, so asking for them would be a failure.
    frontend.ChooseLogs = [] {
      ADD_FAILURE() << "logs given: no dialog";
      return std::vector<std::u16string>();
    };
    // The window's behaviour with nothing typed: its fields hold what it showed.
    frontend.RunWindow = [](ProgramState& state) {
      std::map<int, std::u16string> fields;
      // No Post is set on this view, so, as in the presenter tests without a loop, Convert runs to
      // its end before ControlClicked returns.
      WindowPresenter window{state, {}};
      window.View.SetBox = [](int, bool) {};
      // Text returns what SetText stored, so Convert reads back exactly the values ShowTable
      // displayed, as if nobody had typed.
      window.View.SetText = [&fields](int id, const std::u16string& text) { fields[id] = text; };
      window.View.Text = [&fields](int id) { return fields[id]; };
      window.View.ShowColor = [](int, int32_t) {};
      window.View.ShowProgress = [](int32_t) {};
      window.View.PickColor = [](int32_t, const std::u16string&) { return -1; };
      // Any message from the window is a failed export, so it fails the test with its text.
      window.View.ShowMessage = [](const std::u16string& message) { ADD_FAILURE() << Utf16ToUtf8(message); };
      window.View.Close = [] {};
      // ShowTable must come first: without it every field read through Text would be an empty
      // string, the value std::map::operator[] creates.
      ShowTable(window);
      ControlClicked(window, kConvertButtonId);
      return true;
    };
    RunStages(frontend, Utf8ToUtf16(windowDir.File("quarn2dif.ini")), windowLogs);

    const Output batch = RunBatch(batchArguments);
    EXPECT_EQ(batch.Code, 0) << batch.Err;
    // Keeps only the names ending in ".dif", so the logs and the settings file do not take part in
    // the comparison.
    const auto exports = [](const TempDir& dir) {
      std::vector<std::string> names = FolderEntries(dir.Path());
      std::erase_if(names, [](const std::string& name) { return !name.ends_with(".dif"); });
      return names;
    };
    const std::vector<std::string> written = exports(batchDir);
    // Both paths must produce the same set of file names before their bytes are compared.
    EXPECT_EQ(exports(windowDir), written);
    for (const std::string& name : written) {
      const std::string fromWindow = ReadBytes(windowDir.File(name));
      EXPECT_FALSE(fromWindow.empty());
      // A plain == in EXPECT_TRUE reports only the name on a mismatch, not both files' contents.
      EXPECT_TRUE(fromWindow == ReadBytes(batchDir.File(name))) << name;
    }
    EXPECT_NE(ReadBytes(batchDir.File("day 1_01.dif")).find("\"Air_fuel (AFR)\""), std::string::npos);
    EXPECT_EQ(ReadBytes(batchDir.File("settings.ini")), kSettings);  // never written
  }
  EXPECT_EQ(FolderEntries(batchDir.Path()),
            (std::vector<std::string>{"day 1.csv", "day 1_01.dif", "day 1_02.dif", "day 2.csv", "day 2.dif",
                                      "day 3.csv", "day 3.dif", "settings.ini"}));
}

// The three logs are a missing file, one without a header and a good one: the missing one is
// reported on stderr, the other two are converted, and any failed log makes the exit status 1.
TEST(BatchConverter, GoesOnAfterALogThatCannotBeRead) {
  TempDir dir;
  const std::string good = WriteLog(dir, "good.csv", {"A"}, 2);
  WriteBytes(dir.File("headless.csv"), "no header\n1\n2\n");
  const Output o = RunBatch({"--settings", NoSettings(), dir.File("missing.csv"), dir.File("headless.csv"), good});
  EXPECT_EQ(o.Code, 1);
  EXPECT_EQ(o.Err, "quarn2dif-batch: " + dir.File("missing.csv") + ": cannot be read: No such file or directory\n");
  EXPECT_EQ(o.Out, dir.File("headless.dif") + "\n" + dir.File("good.dif") + "\n");
  // A log without a header still gives a DIF file, and its content is checked here.
  EXPECT_NE(ReadBytes(dir.File("headless.dif")).find("TUPLES\r\n0,1\r\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(NoSettings()), "");  // never written
}

// Run as an unprivileged user, since root could write into a 0555 folder anyway and the test would
// see no error.
TEST(BatchConverter, ReportsAnOutputFolderItCannotWrite) {
  TempDir dir;
  const std::string log = WriteLog(dir, "ro.csv", {"A"}, 2);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);  // readable, not writable, for the user
  const Output o = RunBatch({"--settings", NoSettings(), log}, true);
  EXPECT_EQ(o.Code, 1);
  EXPECT_EQ(o.Out, "");
  EXPECT_EQ(o.Err, "quarn2dif-batch: " + dir.File("ro.dif") + ": cannot be written: Permission denied\n");
  // The failed write leaves no output behind under the final name.
  EXPECT_FALSE(FileExists(dir.File("ro.dif")));
}

// Every command-line mistake exits with 2 and the usage hint; a log that cannot be read exits with
// 1 instead, as the "--" case shows.
TEST(BatchConverter, CommandLine) {
  TempDir dir;
  const std::string log = WriteLog(dir, "x.csv", {"A"}, 2);
  const std::string tryHelp = "Try 'quarn2dif-batch --help' for more information.\n";
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Err;  // exactly
  };
  const std::vector<Case> cases = {
      {{}, 2, "quarn2dif-batch: no log given\n" + tryHelp},
      {{"--bogus", log}, 2, "quarn2dif-batch: unrecognized or ambiguous option '--bogus'\n" + tryHelp},
      {{"-x", log}, 2, "quarn2dif-batch: invalid option -- 'x'\n" + tryHelp},
      {{log, "--settings"}, 2, "quarn2dif-batch: option '--settings' requires an argument\n" + tryHelp},
      {{"--settings=" + NoSettings(), log}, 0, ""},
      {{"--sett", NoSettings(), log}, 0, ""},  // an unambiguous abbreviation
      {{"--settings", NoSettings(), "--", "--help"},
       1,  // "--" ends the options
       "quarn2dif-batch: --help: cannot be read: No such file or directory\n"},
      {{"--settings", dir.File("missing.ini"), log},
       2,
       "quarn2dif-batch: " + dir.File("missing.ini") + ": cannot be read: No such file or directory\n"},
      {{"--settings", dir.Path(), log}, 2, "quarn2dif-batch: " + dir.Path() + ": cannot be read: not a regular file\n"},
      {{"--settings", NoSettings(), "--output-dir", dir.File("missing"), log},
       2,
       "quarn2dif-batch: " + dir.File("missing") + ": No such file or directory\n"},
  };
  // shown labels a failure with the arguments of its case.
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.Args) shown += a + " ";
    const Output o = RunBatch(c.Args);
    EXPECT_EQ(o.Code, c.Code) << shown;
    EXPECT_EQ(o.Err, c.Err) << shown;
  }
}

TEST(BatchConverter, HelpAndVersionSayWhatAUserNeeds) {
  const Output help = RunBatch({"--help"});
  EXPECT_EQ(help.Code, 0);
  // rfind(x, 0) == 0 holds only when the output starts with x.
  EXPECT_EQ(help.Out.rfind("Usage: quarn2dif-batch [OPTION]... LOG...\n", 0), 0u);
  for (const char* needed : {"--settings FILE", "~/.config/quarn2dif/quarn2dif.ini", "--output-dir DIR",
                             "Exit status:", "  0  every log", "  1  a log", "  2  the command line"}) {
    EXPECT_NE(help.Out.find(needed), std::string::npos) << needed;
  }
  const Output version = RunBatch({"--version"});
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out.rfind("quarn2dif-batch 0.71\n", 0), 0u);
  EXPECT_NE(version.Out.find("License: MIT"), std::string::npos);
}

// Writes to /dev/full fail with ENOSPC, so printing the list of outputs, or the help, fails and
// must give exit status 1 with a message.
TEST(BatchConverter, AListThatCannotBePrintedIsAnError) {
  TempDir dir;
  const std::string log = WriteLog(dir, "x.csv", {"A"}, 2);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--settings", NoSettings(), log}, std::vector<std::string>{"--help"}}) {
    const pid_t pid = StartBatch(args, "/dev/full", dir.File("err"));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << args.back();
    EXPECT_EQ(ReadBytes(dir.File("err")), "quarn2dif-batch: write error: No space left on device\n") << args.back();
  }
  // The list is printed after the file was written, so the conversion still happened.
  EXPECT_TRUE(FileExists(dir.File("x.dif")));  // the conversion itself was done
}

// The converter runs as an unprivileged user, so that the 0555 card cannot be written and every
// output must go to the 0777 folder.
TEST(BatchConverter, AnOutputFolderTakesTheFilesUnderTheirNames) {
  TempDir card;
  TempDir out;
  const std::string log = WriteLog(card, "day 2.csv", {"A"}, 70000);
  ASSERT_EQ(chmod(card.Path().c_str(), 0555), 0);  // a read-only card
  ASSERT_EQ(chmod(out.Path().c_str(), 0777), 0);
  const Output o = RunBatch({"--settings", NoSettings(), "--output-dir", out.Path(), log}, true);
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(o.Out, out.File("day 2_01.dif") + "\n" + out.File("day 2_02.dif") + "\n");
  EXPECT_EQ(FolderEntries(out.Path()), (std::vector<std::string>{"day 2_01.dif", "day 2_02.dif"}));
  // The card keeps only its log: nothing was written beside it.
  EXPECT_EQ(FolderEntries(card.Path()), std::vector<std::string>{"day 2.csv"});
}

// Runs the batch converter with stderr on a terminal of the given width; what
// that terminal received.
std::string OnATerminal(const std::vector<std::string>& args, unsigned short columns, int& code) {
  // forkpty gives the child the terminal as stdin, stdout and stderr; stdout is then moved to a
  // file, so that the terminal receives only stderr.
  TempDir capture;
  winsize size{};
  size.ws_row = 24;
  // The terminal reports this width to the child; the 24 rows do not matter to these tests.
  size.ws_col = columns;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    const int out = open(capture.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(out, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(BATCH_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BATCH_PROGRAM, argv.data());
    _exit(98);
  }
  std::string shown;
  char buffer[4096];
  for (;;) {
    // On Linux, reading the master side after the child has closed its side fails with EIO instead
    // of returning 0, so both end the loop.
    const ssize_t n = read(terminal, buffer, sizeof(buffer));
    if (n <= 0) break;  // the child closed its side
    shown.append(buffer, static_cast<size_t>(n));
  }
  // The terminal is drained and closed before the child is reaped.
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return shown;
}

// A 60-character log name cannot fit in 40 columns, so the progress line must shorten it.
TEST(BatchConverter, ProgressFitsTheTerminalAndIsClearedAtTheEnd) {
  TempDir dir;
  const std::string log = WriteLog(dir, std::string(60, 'n') + ".csv", {"A", "B", "C", "D"}, 200000);
  int code = -1;
  const std::string shown = OnATerminal({"--settings", NoSettings(), log}, 40, code);
  EXPECT_EQ(code, 0);
  // Progress is redrawn only with carriage returns: a newline would leave a line behind on the
  // terminal.
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  // Every state of the line fits in 39 columns, so that it never wraps.
  std::vector<std::string> states;
  size_t start = 0;
  // Each piece between carriage returns is one state of the line; the text after the last one is
  // added at 828.
  for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', start)) {
    states.push_back(shown.substr(start, at - start));
    start = at + 1;
  }
  states.push_back(shown.substr(start));
  bool reading = false;
  bool writing = false;
  for (std::string state : states) {
    const size_t clear = state.find("\033[K");
    // The erase-to-end-of-line sequence takes no column, so its three bytes are not counted in the
    // width.
    if (clear != std::string::npos) state.erase(clear, 3);
    EXPECT_LE(state.size(), 39u) << state;
    reading = reading || state.rfind("reading ", 0) == 0;
    writing = writing || state.rfind("writing ", 0) == 0;
  }
  EXPECT_TRUE(reading);
  EXPECT_TRUE(writing);
  // The last bytes return to column 0 and clear the line, so nothing of the progress is left on
  // the terminal.
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K");
}

// a.csv and a.txt both map to a.dif: the second is refused rather than replacing the first, and
// the run exits 1.
TEST(BatchConverter, NeverReplacesAFileItWroteEarlierInTheRun) {
  TempDir dir;
  const std::string first = WriteLog(dir, "a.csv", {"First"}, 2);
  WriteLog(dir, "a.txt", {"Second"}, 2);
  const Output o = RunBatch({"--settings", NoSettings(), first, dir.File("a.txt")});
  EXPECT_EQ(o.Code, 1);
  EXPECT_EQ(o.Out, dir.File("a.dif") + "\n");
  EXPECT_EQ(o.Err, "quarn2dif-batch: " + dir.File("a.dif") +
                       ": cannot be written: the output would replace a file written earlier in this run\n");
  // a.dif still holds the first log's column.
  EXPECT_NE(ReadBytes(dir.File("a.dif")).find("\"First\""), std::string::npos);
}

// The second run is given the folder's .dif files too; they are skipped with a message, and exit
// status 0 shows that a skip is not a failure.
TEST(BatchConverter, ARerunOverAFolderChangesNothing) {
  TempDir dir;
  WriteLog(dir, "x.csv", {"A"}, 3);
  WriteLog(dir, "y.csv", {"B"}, 70000);
  const auto everything = [&] {
    std::vector<std::string> args = {"--settings", NoSettings()};
    for (const auto& name : FolderEntries(dir.Path())) args.push_back(dir.File(name));
    return args;
  };
  ASSERT_EQ(RunBatch(everything()).Code, 0);
  const auto entries = FolderEntries(dir.Path());
  ASSERT_EQ(entries, (std::vector<std::string>{"x.csv", "x.dif", "y.csv", "y_01.dif", "y_02.dif"}));
  std::vector<std::string> exports;
  exports.reserve(entries.size());
  for (const auto& name : entries) exports.push_back(ReadBytes(dir.File(name)));

  const Output again = RunBatch(everything());
  EXPECT_EQ(again.Code, 0) << again.Err;
  // The two logs are converted again, to the same names as before.
  EXPECT_EQ(again.Out, dir.File("x.dif") + "\n" + dir.File("y_01.dif") + "\n" + dir.File("y_02.dif") + "\n");
  EXPECT_EQ(again.Err, "quarn2dif-batch: " + dir.File("x.dif") + ": skipped: a DIF file, not a log\n" +
                           "quarn2dif-batch: " + dir.File("y_01.dif") + ": skipped: a DIF file, not a log\n" +
                           "quarn2dif-batch: " + dir.File("y_02.dif") + ": skipped: a DIF file, not a log\n");
  EXPECT_EQ(FolderEntries(dir.Path()), entries);
  // Every entry, logs and exports alike, keeps its bytes across the second run.
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_TRUE(ReadBytes(dir.File(entries[i])) == exports[i]) << entries[i];
}

bool HasTemporary(const std::string& folder) {
  for (const auto& name : FolderEntries(folder)) {
    // The converter's temporaries are the entries whose names start with ".quarn2dif-".
    if (name.rfind(".quarn2dif-", 0) == 0) return true;
  }
  return false;
}

// Stops the converter in pid while a temporary of its stands in folder, so
// that a signal sent now reaches it in the middle of a file, whatever the
// speed of the disk; false when it ended first. It goes on at SIGCONT.
bool StopWhileWriting(pid_t pid, const std::string& folder) {
  // Polls without sleeping until a temporary appears or the child ends.
  for (;;) {
    if (HasTemporary(folder)) {
      kill(pid, SIGSTOP);
      int status = 0;
      // WUNTRACED makes waitpid return for the stop, so the child is known to be stopped before
      // the folder is checked again.
      if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
      // Checking again after the stop closes the gap in which the file could have been finished
      // between the first check and SIGSTOP.
      if (HasTemporary(folder)) return true;
      kill(pid, SIGCONT);  // it finished that file meanwhile: the next one
    }
    // Non-zero when the child has ended, or when waitpid fails, so the loop cannot spin forever.
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
  }
}

// Interrupted while a file is being written, the converter removes the file
// and dies of the signal itself, so that a shell loop over it stops too.
TEST(BatchConverter, AnInterruptionRemovesTheTemporaryAndEndsByTheSignal) {
  TempDir dir;
  // 16 * 65536 rows make up to sixteen parts, enough that an interruption lands in the middle of
  // the run.
  const std::string log = WriteLog(dir, "long.csv", {"A"}, 16 * 65536);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir capture;
    const pid_t pid = StartBatch({"--settings", NoSettings(), log}, capture.File("out"), capture.File("err"));
    ASSERT_TRUE(StopWhileWriting(pid, dir.Path())) << "it ended before it wrote a temporary";
    // The signal stays pending while the child is stopped; SIGCONT lets it run and take it in the
    // middle of the file.
    kill(pid, signal);
    kill(pid, SIGCONT);
    const Output o = Finish(pid, capture.File("out"), capture.File("err"));
    EXPECT_EQ(o.Signal, signal) << "exit code " << o.Code;
    // Every file listed is complete; nothing else of ours is there.
    std::vector<std::string> expected = {"long.csv"};
    std::istringstream listed(o.Out);
    for (std::string line; std::getline(listed, line);) {
      // Drops the folder's path and its separator, leaving the entry name that FolderEntries
      // lists.
      expected.push_back(line.substr(dir.Path().size() + 1));
      // Every listed file ends with the format's closing bytes, so none was cut short.
      EXPECT_EQ(ReadBytes(line).substr(ReadBytes(line).size() - 11), "-1,0\r\nEOD\r\n");
    }
    // Fewer than the log and all sixteen parts, so the run was indeed stopped before it finished.
    EXPECT_LT(expected.size(), 17u);
    EXPECT_EQ(FolderEntries(dir.Path()), expected) << signal;
    // The listed parts are removed, so the next signal's run starts from the log alone.
    for (size_t i = 1; i < expected.size(); ++i) unlink(dir.File(expected[i]).c_str());
  }
}

// A Min or Max with a decimal comma goes into the file as typed, with one
// warning a channel and field, however many logs; the run still succeeds.
TEST(BatchConverter, WarnsOfRangesThatAreNoNumbers) {
  TempDir dir;
  // Channel 2's Max is no number too, but the channel is disabled, so it gives no warning.
  WriteBytes(dir.File("comma.ini"), "[Channel1]\nMin = 0,6\nMax = 1,5\n[Channel2]\nMax = 9O\nEnabled = 0\n");
  const std::string a = WriteLog(dir, "a.csv", {"Lambda", "RPM"}, 2);
  const std::string b = WriteLog(dir, "b.csv", {"Lambda", "RPM"}, 2);
  // Two logs, yet each field is warned of once.
  const Output o = RunBatch({"--settings", dir.File("comma.ini"), a, b});
  EXPECT_EQ(o.Code, 0) << o.Err;
  std::istringstream lines(o.Err);
  std::vector<std::string> warnings;
  // Each line is cut before ": Not a number", so the comparison does not depend on the
  // explanation's wording.
  for (std::string line; std::getline(lines, line);) warnings.push_back(line.substr(0, line.find(": Not a number")));
  EXPECT_EQ(warnings, (std::vector<std::string>{"quarn2dif-batch: warning: channel 1 (Lambda), Min \"0,6\"",
                                                "quarn2dif-batch: warning: channel 1 (Lambda), Max \"1,5\""}));
  EXPECT_NE(o.Err.find("LibreOffice Calc stops reading"), std::string::npos);
  // The typed text goes into a.dif unchanged, comma and all.
  EXPECT_NE(ReadBytes(dir.File("a.dif")).find("\r\n0,0,6\r\nV\r\n"), std::string::npos);

  // A channel without a name is called as the window calls it.
  WriteBytes(dir.File("unnamed.ini"), "[Channel2]\nName =\nMax = 1,5\n");
  // Channel 2's name is empty, and the warning calls it "unnamed", as the window does.
  const Output unnamed = RunBatch({"--settings", dir.File("unnamed.ini"), a});
  EXPECT_EQ(unnamed.Err.substr(0, unnamed.Err.find(": Not a number")),
            "quarn2dif-batch: warning: channel 2 (unnamed), Max \"1,5\"");
}

// ulimit -f: a file that outgrows the limit is a write error, reported as a
// full disk is, not the program's death with its temporary left behind.
TEST(BatchConverter, AFileSizeLimitIsAWriteError) {
  TempDir dir;
  const std::string log = WriteLog(dir, "long.csv", {"A"}, 2 * 65536);
  TempDir capture;
  const pid_t pid =
      StartBatch({"--settings", NoSettings(), log}, capture.File("out"), capture.File("err"), false, 0, {}, 1'000'000);
  const Output o = Finish(pid, capture.File("out"), capture.File("err"));
  // SIGXFSZ starts at its default action, which ends the process, so a zero signal with exit 1
  // shows that the converter treated it as a failed write.
  EXPECT_EQ(o.Signal, 0);
  EXPECT_EQ(o.Code, 1);
  EXPECT_NE(o.Err.find("long_01.dif: cannot be written: File too large"), std::string::npos) << o.Err;
  // The failed part's temporary is gone too: only the log remains.
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"long.csv"});
}

// A log of empty lines costs next to nothing in its index: the whole process
// stays within 2.5 times the log plus 32 MiB. The export stops at its first
// rows (a file-size limit that its messages fit in), once the whole log was read.
TEST(BatchConverter, ALogOfEmptyLinesStaysWithinTheMemoryBound) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory would count";
#endif
  TempDir dir;
  const std::string log = dir.File("empty.csv");
  {
    // One header of ten columns, then 40,000,000 empty lines.
    std::ofstream out(log, std::ios::binary);
    out << "\"Time\",\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\"\n"
        << std::string(size_t{40'000'000}, '\n');  // NOLINT(bugprone-string-constructor): that many lines
  }
  struct stat st {};
  // The log's size sets the memory bound checked at 993.
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  TempDir capture;
  const pid_t pid =
      StartBatch({"--settings", NoSettings(), log}, capture.File("out"), capture.File("err"), false, 0, {}, 4096);
  int status = 0;
  rusage usage{};
  // wait4 both reaps the child and returns its peak resident memory.
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ReadBytes(capture.File("err"));
  EXPECT_NE(ReadBytes(capture.File("err")).find("File too large"), std::string::npos) << ReadBytes(capture.File("err"));
  // On Linux ru_maxrss is in KiB, hence the factor 1024; a log of about 40 MB gives a bound near
  // 100 MB plus 32 MiB.
  EXPECT_LE(usage.ru_maxrss * 1024LL, st.st_size * 5 / 2 + (32LL << 20));
}

// nohup, or a job a shell started in the background: a signal ignored at the
// start stays ignored.
TEST(BatchConverter, ASignalIgnoredAtTheStartStaysIgnored) {
  TempDir dir;
  const std::string log = WriteLog(dir, "long.csv", {"A"}, 8 * 65536);
  TempDir capture;
  const pid_t pid = StartBatch({"--settings", NoSettings(), log}, capture.File("out"), capture.File("err"), false, 0,
                               {SIGHUP, SIGINT});
  ASSERT_TRUE(StopWhileWriting(pid, dir.Path())) << "it ended before it wrote a temporary";
  kill(pid, SIGHUP);
  kill(pid, SIGINT);
  kill(pid, SIGCONT);
  const Output o = Finish(pid, capture.File("out"), capture.File("err"));
  // Neither signal ended the run: it converted all eight parts of the 8 * 65536 rows.
  EXPECT_EQ(o.Signal, 0);
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{"long.csv", "long_01.dif", "long_02.dif", "long_03.dif", "long_04.dif",
                                      "long_05.dif", "long_06.dif", "long_07.dif", "long_08.dif"}));
}

// quarn2dif-batch *.csv | head -n 1: the reader went away after the first
// line; the other logs are still converted.
TEST(BatchConverter, AClosedPipeIsAWriteErrorNotTheEnd) {
  // Three logs, so that logs remain to convert after the first write to stdout fails.
  TempDir dir;
  std::vector<std::string> args = {"--settings", NoSettings()};
  for (const char* name : {"a.csv", "b.csv", "c.csv"}) args.push_back(WriteLog(dir, name, {"A"}, 2));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The read end is closed before the child starts, so the child's first write to stdout fails
  // with EPIPE.
  close(pipeEnds[0]);
  const int saved = dup(STDOUT_FILENO);
  // StartBatch with an empty outFile keeps the caller's stdout, so the test's stdout is moved onto
  // the pipe just for the fork.
  dup2(pipeEnds[1], STDOUT_FILENO);
  TempDir capture;
  const pid_t pid = StartBatch(args, "", capture.File("err"));
  // The test's own stdout is restored right after the fork.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The parent's copy of the write end is closed; only the child holds it now.
  close(pipeEnds[1]);
  const Output o = Finish(pid, "", capture.File("err"));
  EXPECT_EQ(o.Signal, 0);
  // SIGPIPE was set to its default in the child, so exit 1 with no signal shows that the converter
  // reported the write error instead of dying of it.
  EXPECT_EQ(o.Code, 1);
  EXPECT_EQ(o.Err, "quarn2dif-batch: write error: Broken pipe\n");
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{"a.csv", "a.dif", "b.csv", "b.dif", "c.csv", "c.dif"}));
}

TEST(BatchConverter, ALogTooLargeForMemoryIsReportedAndTheNextConverted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
  TempDir dir;
  const std::string huge = dir.File("huge.csv");
  WriteHugeSparseFile(huge);
  const std::string good = WriteLog(dir, "good.csv", {"A"}, 2);
  // A 1 GiB address-space limit makes the huge log too large to read, while good.csv still fits.
  const Output o = RunBatch({"--settings", NoSettings(), huge, good}, false, 1ULL << 30);
  EXPECT_EQ(o.Code, 1);
  EXPECT_EQ(o.Err, "quarn2dif-batch: not enough memory to read " + huge + "\n");
  EXPECT_EQ(o.Out, dir.File("good.dif") + "\n");
  // Nothing is written for the log that could not be read.
  EXPECT_FALSE(FileExists(dir.File("huge.dif")));
}

TEST(BatchConverter, FindsALogNamedInAnyBytes) {
  TempDir dir;
  // The name holds the byte 0xE9 alone, which is not valid UTF-8.
  const std::string log = WriteLog(dir, "caf\xE9.csv", {"A"}, 2);
  const Output o = RunBatch({"--settings", NoSettings(), log});
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(o.Out, dir.File("caf\xE9.dif") + "\n");  // not a terminal: the exact bytes
  EXPECT_TRUE(FileExists(dir.File("caf\xE9.dif")));
  const Output missing = RunBatch({"--settings", NoSettings(), dir.File("gone\xE9.csv")});
  // On stderr the same byte is shown escaped as the text \xE9.
  EXPECT_EQ(missing.Err,
            "quarn2dif-batch: " + dir.File("gone\\xE9.csv") + ": cannot be read: No such file or directory\n");
}

}  // namespace
