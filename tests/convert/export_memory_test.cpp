// Where the export's memory comes from, and what happens when there is none:
// every allocation of an export is made to fail in turn. The export's threads
// depend on the number of cores, so this program says it has four. It is the
// allocator here, so malloc and free are its own business.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
#include <sys/sysinfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "app/program_state.h"
#include "system/utf.h"
#include "support/convert_log.h"
#include "support/temp_dir.h"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<long> g_allowed{-1};  // allocations that succeed before one fails; -1: all do
std::atomic<long> g_otherThreads{0};
std::thread::id g_exportThread;

void* Allocate(size_t size) {
  if (g_watching.load()) {
    if (std::this_thread::get_id() != g_exportThread) ++g_otherThreads;
    if (g_allowed.load() >= 0 && g_allowed.fetch_sub(1) == 0) throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// The system has four cores, as far as this program knows: enough for
// several helper threads on any machine.
extern "C" int get_nprocs() noexcept { return 4; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, size_t /*size*/) noexcept { std::free(block); }

namespace {

// A log of three files, several chunks of rows each.
std::string WriteLog(const TempDir& dir) {
  std::string bytes = "\"Time\",\"A\",\"B\"\n";
  for (int r = 0; r < 140000; ++r) bytes += "12:00:00.000,0.98,17\n";
  WriteBytes(dir.File("run.csv"), bytes + "unfinished");
  return dir.File("run.csv");
}

TEST(ExportMemory, HelperThreadsTakeNothingFromTheHeap) {
  ASSERT_GE(std::thread::hardware_concurrency(), 4u);
  TempDir dir;
  const std::string log = WriteLog(dir);
  ProgramState state;
  ApplyDefaults(state.Table);
  state.LogPath = Utf8ToUtf16(log);
  ASSERT_TRUE(ReadLog(state.LogPath, state.Log, state.Table));
  g_exportThread = std::this_thread::get_id();
  g_otherThreads = 0;
  g_watching = true;
  const ExportResult result = ExportTable(state, {});
  g_watching = false;
  EXPECT_TRUE(result.Ok);
  // Each thread that allocates there costs an arena of its own.
  EXPECT_EQ(g_otherThreads.load(), 0);
}

// Whichever allocation fails, the export ends with "not enough memory" or
// succeeds; it never dies, and leaves no temporary behind.
TEST(ExportMemory, RunningOutAnywhereIsReported) {
  TempDir dir;
  const std::string log = WriteLog(dir);
  bool completed = false;
  for (long allowed = 0; !completed && allowed < 5000; ++allowed) {
    const int code = RunInChild([&] {
      ProgramState state;
      ApplyDefaults(state.Table);
      state.LogPath = Utf8ToUtf16(log);
      if (!ReadLog(state.LogPath, state.Log, state.Table)) return 10;
      g_exportThread = std::this_thread::get_id();
      g_allowed = allowed;
      g_watching = true;
      const ExportResult result = ExportTable(state, {});
      g_watching = false;
      if (result.Ok) return g_allowed.load() >= 0 ? 1 : 0;  // 1: nothing failed
      return result.Reason == u"not enough memory" ? 0 : 11;
    });
    ASSERT_TRUE(code == 0 || code == 1) << "allocation " << allowed << " failed: code " << code;
    completed = code == 1;
    for (const std::string& name : FolderEntries(dir.Path())) {
      ASSERT_TRUE(name == "run.csv" || name.rfind("run_0", 0) == 0) << name << " after allocation " << allowed;
    }
  }
  EXPECT_TRUE(completed);
}

}  // namespace
// NOLINTEND(cppcoreguidelines-no-malloc)
