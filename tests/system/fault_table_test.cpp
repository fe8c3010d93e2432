// Every call of the save sequence and of the log's reading made to fail, each
// way it can, at its first and its last time: whatever fails, the old files
// keep their bytes, no temporary stays, the failure is reported with the
// file's name, and nothing that failed is called a success.
#include <gtest/gtest.h>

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

#ifdef _WIN32
const std::vector<std::pair<const char*, int>> kErrors = {{"I/O error", ERROR_IO_DEVICE},
                                                          {"disk full", ERROR_DISK_FULL},
                                                          {"file too large", ERROR_FILE_TOO_LARGE},
                                                          {"access denied", ERROR_ACCESS_DENIED},
                                                          {"another device", ERROR_NOT_SAME_DEVICE}};
#else
const std::vector<std::pair<const char*, int>> kErrors = {
    {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EFBIG", EFBIG}, {"EACCES", EACCES}, {"EXDEV", EXDEV}};
#endif

struct Outcome {
  bool Ok = false;
  std::u16string FailedFile;
  std::u16string Reason;
  std::vector<std::u16string> Written;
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
  const ExportResult result = ExportTable(state, {});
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
    {"several files, older ones replaced",
     [](const TempDir& d) {
       WriteLog(d, "run.csv", {"Lambda"}, 65537);
       WriteBytes(d.File("run_01.dif"), "older first\r\n");
       WriteBytes(d.File("run_02.dif"), "older second\r\n");
       return std::vector<std::string>{"run_01.dif", "run_02.dif"};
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

// The faults a call can meet: every error, and for reads and writes the
// short and the empty answers.
std::vector<std::pair<std::string, Fault>> FaultsFor(SystemCall call) {
  std::vector<std::pair<std::string, Fault>> faults;
  faults.reserve(kErrors.size() + 2);
  for (const auto& [name, error] : kErrors) faults.emplace_back(name, Fault{Fault::Kind::Error, error});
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

class FaultTable : public testing::TestWithParam<Scenario> {};

TEST_P(FaultTable, NothingIsLostAndNoFailureIsASuccess) {
  const Scenario& scenario = GetParam();
  // The run without faults: what a success must leave, and how often each call
  // is made once what a process learns once (who it is) is known.
  {
    const TempDir first;
    scenario.SetUp(first);
    scenario.Run(first);
  }
  TempDir clean;
  const std::vector<std::string> files = scenario.SetUp(clean);
  std::array<int, kAllSystemCalls.size()> counts{};
  {
    const FaultPlan plan;
    const Outcome outcome = scenario.Run(clean);
    ASSERT_TRUE(outcome.Ok) << Utf16ToUtf8(outcome.Reason);
    for (const SystemCall call : kAllSystemCalls) counts[static_cast<size_t>(call)] = plan.Count(call);
  }
  ASSERT_GT(counts[static_cast<size_t>(SystemCall::Write)], 0) << "the save reached the system without the seam";
  const std::map<std::string, std::string> done = Contents(clean, files);

  int failures = 0;
  for (const SystemCall call : kAllSystemCalls) {
    const int made = counts[static_cast<size_t>(call)];
    for (const int nth : {1, made}) {
      if (made == 0 || (nth == made && made == 1 && nth != 1)) continue;
      for (const auto& [faultName, fault] : FaultsFor(call)) {
        SCOPED_TRACE(std::string(SystemCallName(call)) + " #" + std::to_string(nth) + " of " + std::to_string(made) +
                     ": " + faultName);
        TempDir dir;
        scenario.SetUp(dir);
        const std::map<std::string, std::string> before = Contents(dir, files);
        Outcome outcome;
        {
          FaultPlan plan;
          plan.FailAt(call, nth, fault);
          outcome = scenario.Run(dir);
          ASSERT_TRUE(plan.Struck());
        }
        for (const std::string& entry : FolderEntries(dir.Path())) {
          EXPECT_NE(entry.rfind(".quarn2dif-", 0), 0u) << "a temporary stayed: " << entry;
        }
        const std::map<std::string, std::string> after = Contents(dir, files);
        for (const std::string& f : files) {
          // A file the run names as written holds the whole new content; any other its old bytes.
          const bool written = Listed(outcome.Written, dir, f);
          EXPECT_EQ(after.at(f), written ? done.at(f) : before.at(f)) << f;
        }
        if (MustFail(call, fault)) {
          EXPECT_FALSE(outcome.Ok) << "a failure reported as success";
        }
        if (!outcome.Ok) {
          ++failures;
          EXPECT_FALSE(outcome.FailedFile.empty());
          EXPECT_FALSE(outcome.Reason.empty());
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultTable, testing::ValuesIn(kScenarios), [](const auto& test) {
  std::string name;
  for (const char c : std::string(test.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
