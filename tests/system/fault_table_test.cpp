// Every call of the save sequence and of the log's reading made to fail, at
// its 1st, 2nd, ... time until a run makes no such call any more, each way
// that leads somewhere else: whatever fails, the old files keep their bytes,
// the files named are the first of those a run without faults names, in its
// order, and whole; no temporary stays, the failure is reported with the
// file's name, and nothing that failed is called a success.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/program_state.h"
#include "settings/settings_store.h"
#include "support/convert_log.h"
#include "support/fault_plan.h"
#include "support/temp_dir.h"
#include "system/atomic_file.h"
#include "system/path_text.h"
#include "system/utf.h"

namespace {

// The errors a call meets here, each leading the code another way: the
// generic failure first, then those the code tells apart.
struct Errors {
  SystemCall Call;
  std::vector<std::pair<const char*, int>> Each;
};
#ifdef _WIN32
const Errors kErrors[] = {
    {SystemCall::Open,
     {{"I/O error", ERROR_IO_DEVICE},
      {"access denied", ERROR_ACCESS_DENIED},
      {"not found", ERROR_FILE_NOT_FOUND},
      {"in use", ERROR_SHARING_VIOLATION}}},
    {SystemCall::Write, {{"disk full", ERROR_DISK_FULL}}},
    {SystemCall::Rename, {{"I/O error", ERROR_IO_DEVICE}, {"another device", ERROR_NOT_SAME_DEVICE}}},
    {SystemCall::MakeFolder, {{"I/O error", ERROR_IO_DEVICE}, {"already there", ERROR_ALREADY_EXISTS}}},
};
constexpr int kIoError = ERROR_IO_DEVICE;
constexpr int kSyncsPerName = 1;  // a name moved is written through
#else
const Errors kErrors[] = {
    {SystemCall::Open, {{"EIO", EIO}, {"EACCES", EACCES}, {"ENOENT", ENOENT}, {"EEXIST", EEXIST}, {"ELOOP", ELOOP}}},
    {SystemCall::Read, {{"EIO", EIO}, {"EINTR", EINTR}}},
    {SystemCall::Write, {{"ENOSPC", ENOSPC}, {"EFBIG", EFBIG}}},
    {SystemCall::Sync, {{"EIO", EIO}, {"EINVAL", EINVAL}}},
    {SystemCall::Rename, {{"EIO", EIO}, {"EXDEV", EXDEV}, {"EEXIST", EEXIST}}},
    {SystemCall::Link, {{"EIO", EIO}, {"EEXIST", EEXIST}, {"ENOTSUP", ENOTSUP}}},
    {SystemCall::Lock, {{"EIO", EIO}, {"EWOULDBLOCK", EWOULDBLOCK}}},
    {SystemCall::MakeFolder, {{"EIO", EIO}, {"EEXIST", EEXIST}}},
    {SystemCall::Signal, {{"EPERM", EPERM}, {"ESRCH", ESRCH}}},
};
constexpr int kIoError = EIO;
constexpr int kSyncsPerName = 2;  // the file, then its folder
#endif

struct Outcome {
  bool Ok = false;
  std::u16string FailedFile;
  std::u16string Reason;
  std::vector<std::u16string> Written;
  std::vector<std::u16string> Told;  // the export's word for each file as it was named
};

struct Scenario {
  const char* Name;
  // Puts the log and the old files in place; the files the run may write.
  std::vector<std::string> (*SetUp)(const TempDir& dir);
  Outcome (*Run)(const TempDir& dir);
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.Name; }

Outcome Export(const TempDir& dir) {
  Outcome outcome;
  ProgramState state;
  const std::u16string log = PathText(dir.File("run.csv"));
  if (!OpenLog(state, log)) {
    outcome.FailedFile = log;
    outcome.Reason = state.Log.ReadFailure;
    return outcome;
  }
  ExportOptions options;
  options.FileWritten = [&outcome](const std::u16string& file) { outcome.Told.push_back(file); };
  const ExportResult result = ExportTable(state, {}, options);
  outcome.Ok = result.Ok;
  outcome.FailedFile = result.FailedFile;
  outcome.Reason = result.Reason;
  outcome.Written = result.Written;
  return outcome;
}

Outcome SaveSettings(const TempDir& dir) {
  Outcome outcome;
  const std::u16string path = PathText(dir.File("quarn2dif.ini"));
  SettingsStore store;
  OpenSettings(store, path);
  SelectGroup(store, u"Channel1");
  WriteSettingText(store, u"Name", u"Lambda 2");
  // A file that could be opened only for reading is used and never written.
  const bool writes = store.Mode != SettingsMode::ReadOnly;
  outcome.Ok = CloseSettings(store, &outcome.Reason);
  // Whole under its name, though its folder may not be on the disk.
  const bool named = outcome.Reason.starts_with(kNamedNotDurable);
  if ((outcome.Ok && writes) || named) {
    outcome.Written.push_back(path);
    outcome.Told.push_back(path);
  }
  if (!outcome.Ok || !writes) {
    outcome.FailedFile = path;
  }
  return outcome;
}

const Scenario kScenarios[] = {
    {"a new export",
     [](const TempDir& d) {
       WriteLog(d, "run.csv", {"Lambda", "RPM"}, 3);
       return std::vector<std::string>{"run.dif"};
     },
     Export},
    {"an older export replaced",
     [](const TempDir& d) {
       WriteLog(d, "run.csv", {"Lambda", "RPM"}, 3);
       WriteBytes(d.File("run.dif"), "an older export\r\n");
       return std::vector<std::string>{"run.dif"};
     },
     Export},
    // Three files: two are on their way to the disk behind the one written.
    {"several files, older ones replaced",
     [](const TempDir& d) {
       WriteLog(d, "run.csv", {"Lambda"}, 2 * 65536 + 1);
       WriteBytes(d.File("run_01.dif"), "older first\r\n");
       WriteBytes(d.File("run_02.dif"), "older second\r\n");
       WriteBytes(d.File("run_03.dif"), "older third\r\n");
       return std::vector<std::string>{"run_01.dif", "run_02.dif", "run_03.dif"};
     },
     Export},
    {"the settings file replaced",
     [](const TempDir& d) {
       WriteBytes(d.File("quarn2dif.ini"), "; mine\n[Channel1]\nName=Lambda 1\n");
       return std::vector<std::string>{"quarn2dif.ini"};
     },
     SaveSettings},
    {"a new settings file", [](const TempDir&) { return std::vector<std::string>{"quarn2dif.ini"}; }, SaveSettings},
};

// The faults a call can meet: its errors (an I/O error where none leads
// elsewhere), and for reads and writes the short and the empty answers.
std::vector<std::pair<std::string, Fault>> FaultsFor(SystemCall call) {
  std::vector<std::pair<std::string, Fault>> faults;
  for (const Errors& errors : kErrors) {
    if (errors.Call != call) continue;
    for (const auto& [name, error] : errors.Each) faults.emplace_back(name, Fault{Fault::Kind::Error, error});
  }
  if (faults.empty()) faults.emplace_back("an I/O error", Fault{Fault::Kind::Error, kIoError});
  if (call == SystemCall::Read) faults.emplace_back("a short read", Fault{Fault::Kind::Short, 0});
  if (call == SystemCall::Write) {
    faults.emplace_back("a short write", Fault{Fault::Kind::Short, 0});
    faults.emplace_back("a write of nothing", Fault{Fault::Kind::Zero, 0});
  }
  return faults;
}

// Faults no run may survive: the bytes, or their name, never reach the disk.
bool MustFail(SystemCall call, const Fault& fault) {
  if (fault.What == Fault::Kind::Short) return false;
#ifndef _WIN32
  if (call == SystemCall::Sync && fault.Error == EINVAL) return false;  // a folder that cannot be synced
#endif
  return call == SystemCall::Write || call == SystemCall::Sync || call == SystemCall::Rename;
}

std::map<std::string, std::string> Contents(const TempDir& dir, const std::vector<std::string>& files) {
  std::map<std::string, std::string> contents;
  for (const std::string& f : files) contents[f] = FileExists(dir.File(f)) ? ReadBytes(dir.File(f)) : "(none)";
  return contents;
}

bool Listed(const std::vector<std::u16string>& written, const TempDir& dir, const std::string& file) {
  for (const std::u16string& w : written) {
    if (w == PathText(dir.File(file))) return true;
  }
  return false;
}

// The files as named in the folder, in the order written.
std::vector<std::string> Names(const std::vector<std::u16string>& written, const TempDir& dir) {
  const std::u16string folder = PathText(dir.Path());
  std::vector<std::string> names;
  names.reserve(written.size());
  for (const std::u16string& w : written) names.push_back(Utf16ToUtf8(w.substr(folder.size() + 1)));
  return names;
}

class FaultTable : public testing::TestWithParam<Scenario> {};

TEST_P(FaultTable, NothingIsLostAndNoFailureIsASuccess) {
  const Scenario& scenario = GetParam();
  // A first run, so that what a process learns once (who it is) is known: the
  // next run without faults is what a success must leave.
  {
    const TempDir first;
    scenario.SetUp(first);
    scenario.Run(first);
  }
  TempDir clean;
  const std::vector<std::string> files = scenario.SetUp(clean);
  std::array<int, kAllSystemCalls.size()> counts{};
  Outcome success;
  {
    const FaultPlan plan;
    success = scenario.Run(clean);
    ASSERT_TRUE(success.Ok) << Utf16ToUtf8(success.Reason);
    for (const SystemCall call : kAllSystemCalls) counts[static_cast<size_t>(call)] = plan.Count(call);
  }
  const auto made = [&counts](SystemCall call) { return counts[static_cast<size_t>(call)]; };
  ASSERT_GT(made(SystemCall::Write), 0) << "the save reached the system without the seam";
  // Each name given follows the syncs that make its bytes (and on POSIX its
  // folder) durable: a file named without them would count fewer.
  ASSERT_GE(made(SystemCall::Sync), kSyncsPerName * (made(SystemCall::Rename) + made(SystemCall::Link)))
      << "a file took its name before it reached the disk";
  const std::map<std::string, std::string> done = Contents(clean, files);
  const std::vector<std::string> all = Names(success.Written, clean);

  int failures = 0;
  int runs = 0;
  for (const SystemCall call : kAllSystemCalls) {
    for (const auto& [faultName, fault] : FaultsFor(call)) {
      // Until the nth call is one the run no longer makes.
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(SystemCallName(call)) + " #" + std::to_string(nth) + ": " + faultName);
        TempDir dir;
        scenario.SetUp(dir);
        const std::map<std::string, std::string> before = Contents(dir, files);
        Outcome outcome;
        bool struck = false;
        {
          FaultPlan plan;
          plan.FailAt(call, nth, fault);
          outcome = scenario.Run(dir);
          struck = plan.Struck();
        }
        ++runs;
        for (const std::string& entry : FolderEntries(dir.Path())) {
          EXPECT_NE(entry.rfind(".quarn2dif-", 0), 0u) << "a temporary stayed: " << entry;
        }
        const std::map<std::string, std::string> after = Contents(dir, files);
        for (const std::string& f : files) {
          // A file the run names as written holds the whole new content; any other its old bytes.
          const bool written = Listed(outcome.Written, dir, f);
          EXPECT_EQ(after.at(f), written ? done.at(f) : before.at(f)) << f;
        }
        // Named in order: the first files of a run without faults, each told as it was named.
        const std::vector<std::string> named = Names(outcome.Written, dir);
        const std::vector<std::string> first(
            all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(named.size(), all.size())));
        EXPECT_EQ(named, first);
        EXPECT_EQ(outcome.Told, outcome.Written);
        if (struck && MustFail(call, fault)) {
          EXPECT_FALSE(outcome.Ok) << "a failure reported as success";
        }
        if (!outcome.Ok) {
          ++failures;
          EXPECT_FALSE(outcome.FailedFile.empty());
          EXPECT_FALSE(outcome.Reason.empty());
        }
        if (::testing::Test::HasFailure() || !struck) break;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(failures, 0);
  RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultTable, testing::ValuesIn(kScenarios), [](const auto& test) {
  std::string name;
  for (const char c : std::string(test.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
