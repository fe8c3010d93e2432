// The signals that end a process unless it catches them (Linux; a Windows
// console has its own events): each removes this run's temporaries, then
// ends the process by that same signal, so that whoever started it sees why.
// A signal ignored at the start stays ignored. SIGXFSZ and SIGPIPE are
// ignored: a write beyond a file-size limit or to a reader that went away
// then fails (EFBIG, EPIPE) and is reported as a full disk is, instead of
// ending the program with its temporary left behind.
#pragma once

// beforeEnd, when given, runs in the handler just before the end: it must
// be async-signal-safe.
void CatchEndingSignals(void (*beforeEnd)() = nullptr);
// While held, those signals wait; LetEndingSignalsThrough takes any that
// waits. Threads started meanwhile hold them for good, so that a signal
// always reaches the thread that lets it through.
void HoldEndingSignals();
void LetEndingSignalsThrough();
void ReleaseEndingSignals();
