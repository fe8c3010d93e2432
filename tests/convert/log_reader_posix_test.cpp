// The log reader on Linux: FIFOs, locks and address-space limits (Windows
// has its own in tests/system/files_windows_test.cpp).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert/log_reader.h"
#include "support/temp_dir.h"
#include "system/utf.h"

namespace {

std::u16string Path(const std::string& p) { return Utf8ToUtf16(p); }

TEST(LogReader, FilesThatCannotBeOpenedChangeNothing) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = dir.File("locked.csv");
  WriteBytes(locked, "\"T\",\"A\"\n1\n2\n");
  const int holder = open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // The lock must be another open file's, as another program's would be.
  // Each says why at once, as the system saw it when it was opened.
  const std::pair<std::string, std::u16string> cases[] = {{dir.File("missing.csv"), u"No such file or directory"},
                                                          {dir.Path(), u"not a regular file"},
                                                          {fifo, u"not a regular file"},
                                                          {locked, u"in use by another program"}};
  for (const auto& [path, why] : cases) {
    LogData log;
    ChannelTable table;
    ApplyDefaults(table);
    EXPECT_FALSE(ReadLog(Path(path), log, table)) << path;
    EXPECT_EQ(log.ReadFailure, why) << path;
    EXPECT_EQ(log.ColumnCount, 0);
    EXPECT_TRUE(table[1].Name.empty());
  }
  close(holder);
  LogData log;
  ChannelTable table;
  EXPECT_TRUE(ReadLog(Path(locked), log, table));
  EXPECT_EQ(log.LogRows.size(), 1u);
}

TEST(LogReader, ALogTooLargeForMemoryIsReportedNotAborted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  TempDir dir;
  const std::string path = dir.File("huge.csv");
  WriteHugeSparseFile(path);
  const int code = RunInChild([&] {
    LimitMemoryGrowth(256ULL << 20);
    LogData log;
    ChannelTable table;
    ApplyDefaults(table);
    if (ReadLog(Path(path), log, table)) return 1;
    return log.OutOfMemory && log.LogRows.empty() ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
