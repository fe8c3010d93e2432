// What the signals that end a run leave: a reader that went away is a write
// error, and once the cleanup has begun no temporary is made.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "system/atomic_file.h"
#include "system/ending_signals.h"
#include "system/path_text.h"
#include "system/temp_file.h"

namespace {

// Both programs: a pipe whose reader left (the window's output, | head) is
// no death with temporaries left behind.
TEST(EndingSignals, AClosedPipeEndsNothing) {
  const int code = RunInChild([] {
    signal(SIGPIPE, SIG_DFL);
    CatchEndingSignals();
    raise(SIGPIPE);
    int ends[2];
    if (pipe(ends) != 0) return 10;
    close(ends[0]);
    return write(ends[1], "x", 1) == -1 && errno == EPIPE ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
}

// A thread that makes a temporary after the handler removed the others would
// leave it behind: once the cleanup has begun, none is made.
TEST(EndingSignals, NoTemporaryIsMadeOnceTheCleanupHasBegun) {
  TempDir dir;
  const int code = RunInChild([&dir] {
    RemoveTemporariesNow();
    AtomicFile file;
    return BeginAtomic(PathText(dir.File("run.dif")), AtomicTarget::ReplaceOrCreate, file) ? 10 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

}  // namespace
