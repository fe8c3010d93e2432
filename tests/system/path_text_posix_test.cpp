/*
 * Checks the conversion between a path's bytes and UTF-16 text on POSIX. PathText decodes valid
 * UTF-8 and turns each byte that cannot be decoded into the lone surrogate 0xDC00 plus that byte,
 * so 0xE9 becomes 0xDCE9. PathBytes undoes this exactly. ReadablePath shows each such byte as a
 * backslash, x and two hex digits.
 */
#include "system/path_text.h"

#include <gtest/gtest.h>

namespace {

// One name: its bytes on disk, the text PathText must give, and what ReadablePath must show.
struct NameCase {
  std::string Bytes;
  std::u16string Text;
  std::u16string Shown;
};

TEST(PathText, EveryNameSurvivesTheTripAndIsShownReadably) {
  const std::vector<NameCase> cases = {
      {"/logs/run 1.csv", u"/logs/run 1.csv", u"/logs/run 1.csv"},
      {"caf\xC3\xA9.csv", u"caf\u00E9.csv", u"caf\u00E9.csv"},
      {"caf\xE9.csv", u"caf\xDCE9.csv", u"caf\\xE9.csv"},                 // Latin-1
      {"\xEF\xBF\xBD", u"\uFFFD", u"\uFFFD"},                             // a real U+FFFD stays itself
      {"\xF0\x9F\x93\x88", u"\U0001F4C8", u"\U0001F4C8"},                 // a pair
      {"\xF0\x9F\x93\x88\xFF", u"\U0001F4C8\xDCFF", u"\U0001F4C8\\xFF"},  // a pair, then a lone byte
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", u"\\xED\\xA0\\x80"},        // an encoded surrogate
      {"\xC3", u"\xDCC3", u"\\xC3"},                                      // cut short
      {"\xC0\xAF", u"\xDCC0\xDCAF", u"\\xC0\\xAF"},                       // overlong
  };
  for (const NameCase& c : cases) {
    // Each expectation streams the bytes, so a failure names its case.
    EXPECT_EQ(PathText(c.Bytes), c.Text) << c.Bytes;
    EXPECT_EQ(PathBytes(c.Text), c.Bytes) << c.Bytes;
    EXPECT_EQ(ReadablePath(c.Text), c.Shown) << c.Bytes;
  }
}

// Every pair of bytes from 1 to 255, followed by 'x', gives 65,025 names. The 'x' puts a plain
// byte after any lead byte that the pair leaves cut short. ASSERT stops at the first failure
// rather than reporting thousands.
TEST(PathText, EveryByteAfterEveryByteRoundTrips) {
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      const std::string bytes = {static_cast<char>(a), static_cast<char>(b), 'x'};
      ASSERT_EQ(PathBytes(PathText(bytes)), bytes) << a << " " << b;
    }
  }
}

}  // namespace
