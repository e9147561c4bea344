#include "platform/name_case.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace korvane {
namespace {

// The same answers on every system, Windows' own: a letter and its capital
// are one, a capital that turns back into another small letter is not.
TEST(NameCase, KeysMatchWhereWindowsTakesNamesForOne) {
  struct Case { std::u16string a, b; bool same; };
  const Case cases[] = {
      {u"Photo.jpg", u"PHOTO.JPG", true},
      {u"Łódź.jpg", u"łÓDŹ.jpg", true},
      {u"Ёлка.jpg", u"ёлка.jpg", true},
      {u"Šumava.jpg", u"šumava.jpg", true},
      {u"Άλφα Ήλιος.jpg", u"άλφα ήλιος.jpg", true},  // accented Greek
      {u"ＰＨＯＴＯ.jpg", u"ｐｈｏｔｏ.jpg", true},   // full width
      {u"写真.jpg", u"写真.JPG", true},
      {u"\U00010400.jpg", u"\U00010428.jpg", true},  // a pair of units
      {u"µ.jpg", u"Μ.jpg", false},  // micro sign, capital mu
      {u"ı.jpg", u"I.jpg", false},  // dotless i
      {u"ς.jpg", u"Σ.jpg", false},  // final sigma
      {u"ſ.jpg", u"S.jpg", false},  // long s
      {u"ß.jpg", u"SS.jpg", false},
      {u"a.jpg", u"b.jpg", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::NameCaseKey(c.a) == platform::NameCaseKey(c.b), c.same)
        << Utf16ToUtf8(c.a) << " " << Utf16ToUtf8(c.b);
  const std::u16string lone = u"a\xD800.jpg";  // half a pair stays as it is
  EXPECT_EQ(platform::NameCaseKey(lone), u"A\xD800.JPG");
  EXPECT_EQ(platform::NameCaseKey(u""), u"");
}

}  // namespace
}  // namespace korvane
