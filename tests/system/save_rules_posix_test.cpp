// The rules beside the save sequence on Linux: which symbolic links a save
// follows, which temporaries are another process's, and the settings file
// too large to be ours.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"
#include "support/convert_log.h"
#include "support/fault_plan.h"
#include "support/temp_dir.h"
#include "system/atomic_file.h"
#include "system/path_text.h"
#include "system/temp_file.h"
#include "system/utf.h"

namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The export and the settings save, each writing at name.
struct Writer {
  const char* Name;
  bool (*Write)(const TempDir& dir, const std::string& name, std::u16string& why);
};

bool ExportTo(const TempDir& dir, const std::string& name, std::u16string& why) {
  WriteLog(dir, name.substr(0, name.size() - 4) + ".csv", {"Lambda"}, 2);
  const ExportResult result = ConvertAsTheProgram(dir.File(name.substr(0, name.size() - 4) + ".csv"));
  why = result.Reason;
  return result.Ok;
}

bool SaveSettingsTo(const TempDir& dir, const std::string& name, std::u16string& why) {
  SettingsStore store;
  OpenSettings(store, PathText(dir.File(name)));
  SelectGroup(store, u"Channel1");
  WriteSettingText(store, u"Name", u"new");
  return CloseSettings(store, &why);
}

const Writer kWriters[] = {{"the export", ExportTo}, {"the settings save", SaveSettingsTo}};

struct LinkCase {
  const char* Name;
  uid_t LinkOwner;
  uid_t TargetOwner;
  bool Followed;
};

// A link is written through where root owns it or its owner owns its
// target; any other is refused; none is ever replaced by a file.
TEST(SaveRules, ALinkIsWrittenThroughOnlyWhereItsOwnerOwnsTheTarget) {
  const uid_t me = geteuid();
  const LinkCase cases[] = {
      {"mine to mine", me, me, true},
      {"root's to another user's", kRoot, kNobody, true},
      {"another user's to root's", kNobody, kRoot, false},
      {"another user's to mine", kNobody, me, me == kNobody},
  };
  for (const Writer& writer : kWriters) {
    for (const LinkCase& c : cases) {
      SCOPED_TRACE(std::string(writer.Name) + ", a link " + c.Name);
      if (me != kRoot && (c.LinkOwner != me || c.TargetOwner != me)) {
        std::cout << "skipped without root, who alone can give files away: " << c.Name << "\n";
        continue;
      }
      TempDir dir;
      const std::string name = writer.Write == ExportTo ? "run.dif" : "quarn2dif.ini";
      WriteBytes(dir.File("target"), "old bytes\n");
      ASSERT_EQ(symlink("target", dir.File(name).c_str()), 0);
      ASSERT_EQ(chown(dir.File("target").c_str(), c.TargetOwner, c.TargetOwner == kRoot ? 0 : c.TargetOwner), 0);
      ASSERT_EQ(lchown(dir.File(name).c_str(), c.LinkOwner, c.LinkOwner == kRoot ? 0 : c.LinkOwner), 0);
      std::u16string why;
      EXPECT_EQ(writer.Write(dir, name, why), c.Followed) << Utf16ToUtf8(why);
      EXPECT_TRUE(IsLink(dir.File(name)));
      EXPECT_EQ(ReadBytes(dir.File("target")) != "old bytes\n", c.Followed);
      if (!c.Followed) {
        EXPECT_NE(why.find(u"symbolic link"), std::u16string::npos) << Utf16ToUtf8(why);
      }
    }
  }
}

// The swap another user makes in their own folder, at the Nth call the save
// makes through the seam: their folder exchanged for a link to the victim's.
std::atomic<int> g_callsToSwap{0};
std::string g_swapFolder;
std::string g_swapLink;

Fault SwapAtNthCall(SystemCall /*call*/) {
  if (g_callsToSwap.fetch_sub(1) == 1) {
    renameat2(AT_FDCWD, g_swapFolder.c_str(), AT_FDCWD, g_swapLink.c_str(), RENAME_EXCHANGE);
  }
  return {};
}

struct Owned {
  std::string Bytes;
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
  bool operator==(const Owned&) const = default;
};

Owned OwnedOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return Owned{ReadBytes(path), st.st_uid, st.st_gid, st.st_mode};
}

void GiveAway(const std::string& path, uid_t owner) { ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path; }

// A link in a shared folder leads into another user's folder, which they
// swap for a link to the victim's folder while the save runs: at every
// moment of the save in turn. The victim's file keeps its bytes, owner and
// mode, and no temporary lands beside it. As root the victim is root and
// the other user nobody; otherwise both are this user.
TEST(SaveRules, AFolderSwappedForALinkMidSaveNeverLeadsTheWriteThere) {
  const uid_t attacker = geteuid() == kRoot ? kNobody : geteuid();
  for (const Writer& writer : kWriters) {
    int moments = 0;
    for (int nth = 1; moments == 0; ++nth) {
      SCOPED_TRACE(std::string(writer.Name) + ", the folder swapped at call " + std::to_string(nth));
      TempDir shared;
      TempDir victim;
      TempDir other;
      ASSERT_EQ(chmod(shared.Path().c_str(), 01777), 0);
      WriteBytes(victim.File("passwd"), "root:x:0:0\n");
      ASSERT_EQ(chmod(victim.File("passwd").c_str(), 0644), 0);
      ASSERT_EQ(mkdir(other.File("d").c_str(), 0755), 0);
      WriteBytes(other.File("d/passwd"), "theirs\n");
      ASSERT_EQ(symlink(victim.Path().c_str(), other.File("swap").c_str()), 0);
      const std::string name = writer.Write == ExportTo ? "run.dif" : "quarn2dif.ini";
      ASSERT_EQ(symlink(other.File("d/passwd").c_str(), shared.File(name).c_str()), 0);
      for (const char* theirs : {"", "d", "d/passwd", "swap"}) GiveAway(other.File(theirs), attacker);
      GiveAway(shared.File(name), attacker);
      const Owned before = OwnedOf(victim.File("passwd"));

      g_swapFolder = other.File("d");
      g_swapLink = other.File("swap");
      g_callsToSwap = nth;
      SetFaultHook(SwapAtNthCall);
      std::u16string why;
      writer.Write(shared, name, why);
      SetFaultHook(nullptr);
      if (g_callsToSwap > 0) moments = nth - 1;  // the save made fewer calls: every moment was tried

      EXPECT_EQ(OwnedOf(victim.File("passwd")), before);
      EXPECT_EQ(FolderEntries(victim.Path()), std::vector<std::string>{"passwd"});
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(moments, 10);
  }
}

// A file system without rename-without-replace falls back to a new link;
// only one without links goes on to look at the name, then take it.
TEST(SaveRules, ALinkThatFailsIsAFailure) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Name);
    TempDir dir;
    const std::string name = writer.Write == ExportTo ? "run.dif" : "quarn2dif.ini";
    std::u16string why;
    {
      FaultPlan plan;
      plan.FailAt(SystemCall::Rename, 1, Fault{Fault::Kind::Error, EINVAL});
      plan.FailAt(SystemCall::Link, 1, Fault{Fault::Kind::Error, EIO});
      EXPECT_FALSE(writer.Write(dir, name, why));
      EXPECT_TRUE(plan.Struck());
    }
    EXPECT_FALSE(FileExists(dir.File(name)));
    for (const std::string& entry : FolderEntries(dir.Path())) EXPECT_NE(entry.rfind(".quarn2dif-", 0), 0u) << entry;
  }
}

// /proc may hide other users' processes (hidepid=2): a process it does not
// show is gone only when the system says there is no such process.
TEST(SaveRules, AProcessHiddenFromProcIsAliveUnlessNoneIsThere) {
  const TemporaryOwner self = ThisProcessOwner();
  ASSERT_NE(self.MachineSpace, 0u) << "this system tells no boot or process space";
  TemporaryOwner hidden = self;
  hidden.Pid = 1;  // there on every system; another user's unless we are root
  hidden.Start = self.Start + 1;
  TempDir dir;
  const std::string name = TemporaryName<char>(hidden, 7);
  WriteBytes(dir.File(name), "another user's export");
  {
    FaultPlan plan;
    // The first open lists the folder; the second is /proc/1/stat, hidden.
    plan.FailAt(SystemCall::Open, 2, Fault{Fault::Kind::Error, ENOENT});
    TidyFolderOf(PathText(dir.File("run.dif")));
    ASSERT_TRUE(plan.Struck());
  }
  EXPECT_TRUE(FileExists(dir.File(name)));
  {
    FaultPlan plan;
    plan.FailAt(SystemCall::Open, 2, Fault{Fault::Kind::Error, ENOENT});
    plan.FailAt(SystemCall::Signal, 1, Fault{Fault::Kind::Error, ESRCH});
    TidyFolderOf(PathText(dir.File("run.dif")));
  }
  EXPECT_FALSE(FileExists(dir.File(name)));
}

// A temporary that an interruption could not find is never written: when
// every place to remember one is taken, the next is refused with a reason.
TEST(SaveRules, ATemporaryThatCannotBeRememberedIsRefused) {
  TempDir dir;
  const FileHandle folder(NativeHandle{open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)});
  std::vector<std::pair<FileHandle, NativeName>> held;
  for (;;) {
    NativeName name;
    FileHandle file(CreateTemporary(folder, {}, 0600, name));
    if (!file.Open()) {
      EXPECT_EQ(errno, EMFILE);
      EXPECT_TRUE(name.empty());
      break;
    }
    held.emplace_back(std::move(file), name);
    ASSERT_LT(held.size(), 1000u) << "every temporary was taken";
  }
  EXPECT_GE(held.size(), 4u);
  EXPECT_EQ(FolderEntries(dir.Path()).size(), held.size()) << "the refused one stayed";
  for (auto& [file, name] : held) {
    ForgetTemporaryHandle(name);
    file.Close();
    unlinkat(folder.Native(), name.c_str(), 0);
    ForgetTemporary(name);
  }
}

// A settings file larger than any the program writes is neither read nor
// rewritten: its size takes no time or memory.
TEST(SaveRules, ASettingsFileOfAGibibyteIsLeftAlone) {
  TempDir dir;
  const std::string ini = dir.File("quarn2dif.ini");
  WriteBytes(ini, "[Channel1]\nName=kept\n");
  ASSERT_EQ(truncate(ini.c_str(), off_t{1} << 30), 0);  // sparse: no room on disk
  struct stat before {};
  ASSERT_EQ(stat(ini.c_str(), &before), 0);
  SettingsStore store;
  EXPECT_FALSE(OpenSettings(store, PathText(ini)));
  EXPECT_FALSE(store.Refused.empty());
  EXPECT_EQ(store.Mode, SettingsMode::ReadOnly);
  EXPECT_EQ(ReadSettingText(store, u"Name", u"default"), u"default");
  SelectGroup(store, u"Channel1");
  WriteSettingText(store, u"Name", u"new");
  EXPECT_TRUE(CloseSettings(store));
  struct stat after {};
  ASSERT_EQ(stat(ini.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
