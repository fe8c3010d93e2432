// The export on Linux: names with characters Windows forbids, file-size
// limits and permission bits (Windows has its own in tests/system/files_windows_test.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert/dif_export_fixture.h"
#include "support/row_text.h"
#include "support/temp_dir.h"

namespace {

TEST(DifExport, OutputLandsBesideTheLogUnderItsOwnName) {
  TempDir dir;
  const std::string folder = dir.File("a|b \"c");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  Export e;
  const ExportResult result = e.Run(folder + "/\"quoted|name\".csv");
  ASSERT_TRUE(result.Ok);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"\"quoted|name\".dif"});
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"a|b \"c"});
}

TEST(DifExport, AFailedWriteKeepsTheOldFileAndIsReported) {
  TempDir dir;
  const std::string old = "an older export, which must survive\r\n";
  WriteBytes(dir.File("f_02.dif"), old);
  // Each distinct exit code from the child names the check that failed. Afterwards the old
  // f_02.dif must be unchanged, with no temporary file beside it.
  const int code = RunInChild([&] {
    Export e;
    e.ColumnCount = 2;
    for (int r = 0; r < 65536; ++r) AppendRow(e.Rows, u"00:00:00.000,1.25");
    // The first file fits under the limit; the second, with its long cells, does not.
    for (int r = 0; r < 3000; ++r) AppendRow(e.Rows, u"00:00:00.000," + std::u16string(1000, u'7'));
    // The 65536 short rows fill f_01.dif. The 3000 extra rows, at 1000 digits each, need 3,000,000
    // bytes, more than this 2,500,000-byte limit, so writing f_02.dif fails.
    LimitFileSize(2'500'000);
    const ExportResult result = e.Run(dir.File("f.csv"));
    if (result.Ok) return 10;
    if (result.FailedFile != U(dir.File("f_02.dif"))) return 11;
    if (result.Reason.empty()) return 12;
    if (result.Written != std::vector<std::u16string>{U(dir.File("f_01.dif"))}) return 13;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadBytes(dir.File("f_02.dif")) == old);
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"f_01.dif", "f_02.dif"}));
  EXPECT_EQ(DataTuples(Lines(ReadBytes(dir.File("f_01.dif")))), 65536u);
}

// The folder is read-only and the child drops privileges (exit code 20 if that fails). The export
// must fail before writing any file and leave the existing r.dif as it was.
TEST(DifExport, AFolderThatRefusesTheFileStopsTheExport) {
  TempDir dir;
  const std::string folder = dir.File("ro");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteBytes(folder + "/r.dif", "kept");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const int code = RunInChild([&] {
    if (!DropPrivileges()) return 20;
    Export e;
    const ExportResult result = e.Run(folder + "/r.csv");
    return !result.Ok && result.Written.empty() && !result.Reason.empty() ? 0 : 21;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(folder + "/r.dif"), "kept");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"r.dif"});
}

}  // namespace
