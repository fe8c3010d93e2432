#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/console.h"
#include "convert/path_text.h"
#include "convert/temp_file.h"
#include "convert/utf.h"

const char kInstalledSettingsPlace[] = "~/.config/quarn2dif/quarn2dif.ini";
const char kInterruptions[] = "SIGHUP, SIGINT or SIGTERM";

namespace {

const volatile std::sig_atomic_t* g_progressShown = nullptr;

void Interrupted(int signal) {
  RemoveTemporariesNow();
  if (g_progressShown != nullptr && *g_progressShown != 0) (void)!write(STDERR_FILENO, "\r\033[K", 4);
  _exit(128 + signal);
}

sigset_t InterruptionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

int main(int argc, char** argv) { return RunBatch(argc, argv); }

std::u16string ArgumentText(const char* argument) { return PathText(argument); }

std::string ListedName(std::u16string_view file) {
  return IsTerminal(stdout) ? Utf16ToUtf8(ReadablePath(file)) : PathBytes(file);
}

bool WriteText(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

size_t TerminalColumns() {
  winsize size {};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void CatchInterruptions(const volatile std::sig_atomic_t* progressShown) {
  g_progressShown = progressShown;
  struct sigaction action {};
  action.sa_handler = Interrupted;
  action.sa_mask = InterruptionSignals();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void HoldInterruptions() {
  const sigset_t signals = InterruptionSignals();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void LetInterruptionsThrough() {
  const sigset_t signals = InterruptionSignals();
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void ReleaseInterruptions() {
  const sigset_t signals = InterruptionSignals();
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

std::string ReadableFileProblem(std::u16string_view path) {
  const int fd = open(PathBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular ? std::string() : "not a regular file";
}

bool IsFolder(std::u16string_view path) {
  struct stat st {};
  return stat(PathBytes(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t SizeOfFile(std::u16string_view path) {
  struct stat st {};
  return stat(PathBytes(path).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}
