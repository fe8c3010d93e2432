/*
 * Table-driven checks that DirectoryOf keeps everything up to and including the last slash or
 * backslash, and that StemOf gives what follows minus its extension. A bare name has an empty
 * folder, and a leading, trailing or space-holding extension stays in the stem.
 */
#include "convert/path_ops.h"

#include <gtest/gtest.h>

#include "system/utf.h"

namespace {

struct PathCase {
  std::u16string Path;
  std::u16string Directory;
  std::u16string Stem;
};

// Lets gtest label a failing case by its path, converted to UTF-8, instead of dumping the struct's
// bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << Utf16ToUtf8(c.Path); }

class PathOpsTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathOpsTest, SplitsFolderAndStem) {
  EXPECT_EQ(DirectoryOf(GetParam().Path), GetParam().Directory);
  EXPECT_EQ(StemOf(GetParam().Path), GetParam().Stem);
}

// For example, "/d/run.old copy" keeps ".old copy" in its stem, and "/a\\b/c.csv" splits at the
// last separator of either kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathOpsTest,
    testing::Values(PathCase{u"/data/logs/run 1.csv", u"/data/logs/", u"run 1"},
                    PathCase{u"/d/data.day1.csv", u"/d/", u"data.day1"}, PathCase{u"/d/run", u"/d/", u"run"},
                    PathCase{u"/d/.csv", u"/d/", u".csv"}, PathCase{u"/d/run.", u"/d/", u"run."},
                    PathCase{u"/d/run.old copy", u"/d/", u"run.old copy"}, PathCase{u"run.csv", u"", u"run"},
                    PathCase{u"C:\\Tools\\logconv.exe", u"C:\\Tools\\", u"logconv"},
                    PathCase{u"/a\\b/c.csv", u"/a\\b/", u"c"},
                    // "|" and the double quote are ordinary characters of POSIX names.
                    PathCase{u"/d/a|b/x.csv", u"/d/a|b/", u"x"}, PathCase{u"\"/d/q\"uote.csv", u"\"/d/", u"q\"uote"},
                    PathCase{u"/d/pipe|name.csv", u"/d/", u"pipe|name"}));

}  // namespace
