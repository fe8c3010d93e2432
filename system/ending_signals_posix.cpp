/*
 * Each ending signal, and every real-time one, is caught by a single handler, Ending, which
 * removes this run's temporaries, runs beforeEnd, puts back the default action and raises the
 * signal again so the process ends by it. The handler's sa_mask holds all of these signals, so a
 * second one cannot cut into that cleanup. Hold, LetThrough and Release change only the calling
 * thread's mask.
 */
#include "system/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "system/temp_file.h"

namespace {

// Those whose default action ends the process, less the two no one catches.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
                           SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS};

// Set before any handler is installed and loaded inside the handler; lock-free, so that load takes
// no lock.
std::atomic<void (*)()> g_beforeEnd{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kEnding) sigaddset(&signals, signal);
  // SIGRTMIN and SIGRTMAX are known only at run time, so the set is built on each call.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
  return signals;
}

void Ending(int signal) {
  RemoveTemporariesNow();
  if (void (*const before)() = g_beforeEnd.load()) before();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // The signal stays blocked while its own handler runs, so a raise alone would only leave it
  // pending.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if the raise did not end the process; 128 plus the number is the shell's way, so
  // SIGTERM (15) gives 143.
  _exit(128 + signal);
}

void Catch(int signal, const struct sigaction& action) {
  // nohup, or a shell's background job: what was ignored stays ignored.
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchEndingSignals(void (*beforeEnd)()) {
  g_beforeEnd = beforeEnd;
  struct sigaction action {};
  action.sa_handler = Ending;
  action.sa_mask = EndingSignals();
  for (const int signal : kEnding) Catch(signal, action);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Catch(signal, action);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
  // A reader that went away (| head) makes writes fail with EPIPE instead.
  sigaction(SIGPIPE, &ignore, nullptr);
}

void HoldEndingSignals() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void LetEndingSignalsThrough() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  // A waiting signal is delivered between these two calls, so its handler runs here, on this
  // thread.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void ReleaseEndingSignals() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}
