#include "platform/text.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A POSIX name is bytes: whatever they are, they come back the same, and
// only bytes outside valid UTF-8 take the lone surrogates.
TEST(NameBytes, EveryNameComesBackAsTheSameBytes) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"plain.jpg", u"plain.jpg"},
      {"\xE5\x86\x99\xE7\x9C\x9F.jpg", u"写真.jpg"},
      {"\xF0\x9F\x93\xB7", u"\U0001F4F7"},
      {"caf\xE9.jpg", u"caf\xDCE9.jpg"},                  // Latin-1
      {"\xE3\x81", u"\xDCE3\xDC81"},                      // cut short
      {"\xE3\x41", u"\xDCE3" u"A"},                       // broken by an ASCII byte
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong "/"
      {"\xE0\x84\x80", u"\xDCE0\xDC84\xDC80"},            // overlong U+0100
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
      {"\xFF\xFE", u"\xDCFF\xDCFE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameBytesToUtf16(c.bytes), c.units) << c.bytes;
    EXPECT_EQ(Utf16ToNameBytes(c.units), c.bytes) << c.bytes;
  }
  // As text (not a name) the same bytes read as U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("caf\xE9\xC0\xAF"), u"caf\xFFFD\xFFFD\xFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"caf\xDCE9"), "caf\xEF\xBF\xBD");
  // Lone surrogates that stand for no byte go out as U+FFFD.
  EXPECT_EQ(Utf16ToNameBytes(u"\xD800" u"a\xDC41"), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
}

// Names on a text file and on a terminal: no lone surrogate, and no control
// that would move the cursor or start a sequence.
TEST(NameText, LoneSurrogatesAndControlsAreShownSafely) {
  EXPECT_EQ(WithoutLoneSurrogates(u"caf\xDCE9 \U0001F4F7 \xD800"), u"caf\xFFFD \U0001F4F7 \xFFFD");
  struct Case {
    std::u16string name;
    std::u16string shown;
  };
  const Case cases[] = {
      {u"red\x1B[31m.jpg", u"red\\x1b[31m.jpg"},
      {u"a\rb\nc\td.jpg", u"a\\rb\\nc\\td.jpg"},
      {u"\x01\x7F", u"\\x01\\x7f"},
      {u"\x9B" u"2J", u"\\u009b2J"},  // C1: CSI
      {u"写真 caf\xE9 \xA0.jpg", u"写真 caf\xE9 \xA0.jpg"},
      {u"caf\xDCE9.jpg", u"caf\xFFFD.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapedControls(c.name), c.shown) << Utf16ToUtf8(c.shown);
}

}  // namespace
}  // namespace korvane
