#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/console.h"
#include "system/ending_signals.h"
#include "system/error_text.h"
#include "system/native_file.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"
#include "system/utf.h"

const char kInstalledSettingsPlace[] = "~/.config/quarn2dif/quarn2dif.ini";
const char kInterruptions[] = "SIGHUP, SIGINT or SIGTERM";

namespace {

// Read by the signal handler: lock-free, so ordered for it.
std::atomic<const std::atomic<bool>*> g_progressShown{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<const std::atomic<bool>*>::is_always_lock_free);

// Runs in the handler, after the temporaries went: the progress line goes too.
void ClearLineAtTheEnd() {
  const std::atomic<bool>* shown = g_progressShown.load();
  if (shown == nullptr || !shown->load()) return;
  const ssize_t written = sys::Write(STDERR_FILENO, "\r\033[K", 4);  // nothing to be done where it fails
  (void)written;
}

}  // namespace

int main(int argc, char** argv) { return RunBatch(argc, argv); }

std::u16string ArgumentText(const char* argument) { return PathText(argument); }

const char16_t kSeparator = u'/';
const bool kNamesIgnoreCase = false;

std::string ListedName(std::u16string_view file) {
  return IsTerminal(stdout) ? Utf16ToUtf8(ReadablePath(file)) : PathBytes(file);
}

bool WriteText(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

size_t TerminalColumns() {
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void ShowProgressLine(const std::string& line) { WriteText(stderr, "\r" + line + "\033[K"); }

void ClearProgressLine() { WriteText(stderr, "\r\033[K"); }

// After the cleanup, the program ends by the signal itself, so that a shell
// running it in a loop sees it was interrupted and stops too.
void CatchInterruptions(const std::atomic<bool>* progressShown) {
  g_progressShown = progressShown;
  CatchEndingSignals(ClearLineAtTheEnd);
}

// The threads an export starts take the mask of the thread that starts them,
// so an interruption always reaches the thread that lets it through.
void HoldInterruptions() { HoldEndingSignals(); }

void LetInterruptionsThrough() { LetEndingSignalsThrough(); }

void ReleaseInterruptions() { ReleaseEndingSignals(); }
