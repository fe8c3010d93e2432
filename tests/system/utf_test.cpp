/*
 * Checks the UTF-8 and UTF-16 converters. Utf8ToUtf16 decodes valid sequences, keeps a leading
 * U+FEFF, and puts U+FFFD where the input is malformed. A sequence cut short gets one U+FFFD.
 * Overlong forms, encoded surrogates, values above U+10FFFF and bytes that cannot start a sequence
 * get one U+FFFD per byte. Utf16ToUtf8 encodes, and writes U+FFFD's three bytes for a surrogate
 * without its partner.
 */
#include "system/utf.h"

#include <gtest/gtest.h>

namespace {

// The input bytes and the UTF-16 text they must decode to.
struct DecodeCase {
  std::string Bytes;
  std::u16string Text;
};

// gtest prints a failing parameter with this, so the case is named by its escaped bytes rather
// than by raw struct memory.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << testing::PrintToString(c.Bytes); }

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

// Each case of the list below runs as its own test.
TEST_P(Utf8DecodeTest, Decodes) { EXPECT_EQ(Utf8ToUtf16(GetParam().Bytes), GetParam().Text); }

INSTANTIATE_TEST_SUITE_P(Cases, Utf8DecodeTest,
                         testing::Values(DecodeCase{"abc", u"abc"},
                                         DecodeCase{"\xC2\xB0"
                                                    "C",
                                                    u"\u00B0C"},
                                         DecodeCase{"\xE2\x82\xAC", u"\u20AC"},
                                         DecodeCase{"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
                                         DecodeCase{"\xEF\xBB\xBF\"", u"\uFEFF\""}, DecodeCase{"\xB0", u"\uFFFD"},
                                         DecodeCase{"a\xC3", u"a\uFFFD"},
                                         DecodeCase{"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
                                         DecodeCase{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
                                         DecodeCase{"\xE2\x82x", u"\uFFFDx"},  // one U+FFFD for the cut piece
                                         DecodeCase{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                         DecodeCase{"\xF8\x88", u"\uFFFD\uFFFD"}));

// A mix of one-, two-, three- and four-byte characters must come back unchanged after encoding and
// decoding.
TEST(Utf8, EncodingRoundTripsAndReplacesLoneSurrogates) {
  const std::u16string text = u"a\u00B0\u20AC\U0001F600z";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u00B0"), "\xC2\xB0");
  // A high surrogate with no low one after it becomes U+FFFD, and the 'x' after it is still
  // written.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  // A low surrogate with nothing before it is replaced the same way.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xEF\xBF\xBD");
}

}  // namespace
