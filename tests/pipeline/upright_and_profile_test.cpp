// Photos as people take them: turned upright by their EXIF orientation, with
// their colour profile carried into the output, and nothing else of their
// metadata.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effect_chain.h"
#include "pipeline/exif_orientation.h"
#include "pipeline/photo_metadata.h"
#include "pipeline/converter.h"
#include "image/rotate.h"
#include "platform/text.h"
#include "support/image_budget.h"
#include "support/jpeg_fixtures.h"

namespace korvane {
namespace {

using testing::DecodedJpeg;
using testing::DecodeJpeg;
using testing::ExifOptions;
using testing::FixtureOptions;
using testing::MakeExifSegment;
using testing::MakeIccChunks;
using testing::MakeJpeg;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

constexpr int kExif = JPEG_APP0 + 1;

int Parse(const std::string& segment) {
  return ParseExifOrientation(reinterpret_cast<const std::uint8_t*>(segment.data()), segment.size());
}

TEST(ExifOrientation, ReadsBothByteOrdersAndTakesEveryFaultAsUntagged) {
  struct Case { const char* what; ExifOptions exif; int expected; };
  auto with = [](auto change) { ExifOptions o; change(o); return o; };
  const Case cases[] = {
      {"big-endian", with([](ExifOptions& o) { o.orientation = 6; }), 6},
      {"little-endian", with([](ExifOptions& o) { o.bigEndian = false; o.orientation = 8; }), 8},
      {"no link to a next IFD", with([](ExifOptions& o) { o.orientation = 3; o.cutTo = 6 + 8 + 2 + 12; }), 3},
      {"a link onward", with([](ExifOptions& o) { o.orientation = 7; o.nextIfd = 26; }), 7},
      {"truncated header", with([](ExifOptions& o) { o.cutTo = 11; }), 1},
      {"truncated entry", with([](ExifOptions& o) { o.cutTo = 6 + 8 + 2 + 11; }), 1},
      {"IFD0 past the end", with([](ExifOptions& o) { o.ifd0Offset = 0xFFFFFFF0u; }), 1},
      {"IFD0 inside the header", with([](ExifOptions& o) { o.ifd0Offset = 2; }), 1},
      {"entry count past the end", with([](ExifOptions& o) { o.entryCount = 0xFFFF; }), 1},
      {"IFD0 linked to itself", with([](ExifOptions& o) { o.nextIfd = 8; }), 1},
      {"value 0", with([](ExifOptions& o) { o.orientation = 0; }), 1},
      {"value 9", with([](ExifOptions& o) { o.orientation = 9; }), 1},
      {"type LONG", with([](ExifOptions& o) { o.type = 4; }), 1},
      {"two values", with([](ExifOptions& o) { o.count = 2; }), 1},
      {"count 2^32-1", with([](ExifOptions& o) { o.count = 0xFFFFFFFFu; }), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(MakeExifSegment(c.exif)), c.expected) << c.what;

  std::string wrongOrder = MakeExifSegment({});
  wrongOrder[6] = 'M', wrongOrder[7] = 'I';
  std::string notExif = MakeExifSegment({});
  notExif[5] = 'x';
  std::string wrongMagic = MakeExifSegment({});
  wrongMagic[9] = 43;
  for (const std::string& s : {wrongOrder, notExif, wrongMagic, std::string(), std::string("Exif\0\0", 6)})
    EXPECT_EQ(Parse(s), 1);
}

// The 3 x 2 picture abc / def, one letter a pixel (colour pixels: letter,
// letter + 1, letter + 2), made upright for every orientation.
TEST(TurnUpright, EveryOrientationOnALetterPicture) {
  const std::vector<std::vector<std::string>> expected = {
      {"abc", "def"}, {"cba", "fed"}, {"fed", "cba"}, {"def", "abc"},
      {"ad", "be", "cf"}, {"da", "eb", "fc"}, {"fc", "eb", "da"}, {"cf", "be", "ad"}};
  for (int bytes : {1, 3})
    for (int orientation = 1; orientation <= 8; ++orientation) {
      ImageRows image;
      ASSERT_EQ(image.Allocate(3, 2, bytes), RowAllocation::kAllocated);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          for (int k = 0; k < bytes; ++k) image.rows()[y][x * bytes + k] = static_cast<std::uint8_t>("abcdef"[y * 3 + x] + k);
      std::uint32_t w = 3, h = 2;
      ASSERT_TRUE(TurnUpright(image, orientation, w, h, bytes));
      std::vector<std::string> text;
      for (std::uint32_t y = 0; y < h; ++y) {
        std::string line;
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint8_t* p = image.rows()[y] + x * bytes;
          for (int k = 1; k < bytes; ++k) EXPECT_EQ(p[k], p[0] + k);
          line += static_cast<char>(p[0]);
        }
        text.push_back(line);
      }
      EXPECT_EQ(text, expected[orientation - 1]) << "orientation " << orientation << ", " << bytes << " byte(s)";
    }
}

// The source pixel that lands at (x, y) of the upright picture.
void SourceOf(int orientation, int x, int y, int w, int h, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = w - 1 - x, *sy = y; break;
    case 3: *sx = w - 1 - x, *sy = h - 1 - y; break;
    case 4: *sx = x, *sy = h - 1 - y; break;
    case 5: *sx = y, *sy = x; break;
    case 6: *sx = y, *sy = h - 1 - x; break;
    case 7: *sx = w - 1 - y, *sy = h - 1 - x; break;
    case 8: *sx = w - 1 - y, *sy = x; break;
    default: *sx = x, *sy = y; break;
  }
}

class UprightAndProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { out_ = scratch_.MakeSubfolder(u"out"); }

  // Converts `bytes` as "name"; the output's bytes, or empty on failure.
  std::vector<std::uint8_t> Convert(const std::u16string& name, const std::vector<std::uint8_t>& bytes,
                                    const OutputSettings& settings, std::string* text = nullptr) {
    const std::u16string path = scratch_.File(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    Converter converter;
    const ConversionResult& r = converter.Convert(path, out_, settings);
    if (text != nullptr) *text = Utf16ToUtf8(r.line);
    return r.converted ? ReadBytes(out_ + u"/" + r.outputName) : std::vector<std::uint8_t>();
  }

  // What decoding, turning the rows upright and encoding at quality 100 give:
  // the library's tools' djpeg | pamflip | cjpeg, done here with the library.
  static std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& source, int orientation,
                                             const OutputSettings* effects = nullptr) {
    const DecodedJpeg d = DecodeJpeg(source);
    const bool swap = orientation >= 5;
    const int w = swap ? d.height : d.width, h = swap ? d.width : d.height, n = d.components;
    std::vector<std::uint8_t> upright(d.pixels.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sx, sy;
        SourceOf(orientation, x, y, d.width, d.height, &sx, &sy);
        for (int k = 0; k < n; ++k) upright[(std::size_t(y) * w + x) * n + k] = d.pixels[(std::size_t(sy) * d.width + sx) * n + k];
      }
    FixtureOptions o;
    o.width = w;
    o.height = h;
    o.input = n == 1 ? JCS_GRAYSCALE : JCS_RGB;
    o.quality = 100;
    o.pixels = upright;
    if (effects != nullptr) {  // then the effects on the upright picture, then the user's turn
      std::vector<std::uint8_t*> rows;
      for (int y = 0; y < h; ++y) rows.push_back(upright.data() + std::size_t(y) * w * n);
      const OutputSettings& s = *effects;
      EffectChain chain;
      chain.Run(rows.data(), std::uint32_t(w), std::uint32_t(h), n == 1, s, 4);
      const bool quarter = s.rotation == kRotateClockwise || s.rotation == kRotateCounterClockwise;
      o.width = quarter ? h : w;
      o.height = quarter ? w : h;
      o.pixels.assign(upright.size(), 0);
      std::vector<std::uint8_t*> turned;
      for (int y = 0; y < o.height; ++y) turned.push_back(o.pixels.data() + std::size_t(y) * o.width * n);
      std::vector<const std::uint8_t*> in(rows.begin(), rows.end());
      RotateRows(s.rotation, n == 1, turned.data(), in.data(), w, h);
    }
    return MakeJpeg(o);
  }

  static std::vector<std::uint8_t> Tagged(FixtureOptions o, const ExifOptions& exif) {
    o.markers.insert(o.markers.begin(), {kExif, MakeExifSegment(exif)});
    return MakeJpeg(o);
  }

  // A gradient stored sideways, tagged "turn clockwise" (orientation 6).
  static std::vector<std::uint8_t> Sideways(int width, int height) {
    FixtureOptions o;
    o.width = width;
    o.height = height;
    return Tagged(o, ExifOptions{});
  }

  ScratchFolder scratch_;
  std::u16string out_;
};

// A 13 x 7 gradient (every pixel differs) stored sideways as each orientation.
TEST_F(UprightAndProfileTest, EveryOrientationEqualsDecodeTurnEncode) {
  FixtureOptions o;
  o.width = 13;
  o.height = 7;
  OutputSettings best;
  best.scale = 0;
  best.quality = 0;
  for (unsigned orientation = 1; orientation <= 8; ++orientation) {
    ExifOptions exif;
    exif.orientation = orientation;
    exif.bigEndian = orientation % 2 == 0;
    const std::vector<std::uint8_t> source = Tagged(o, exif);
    std::string text;
    const std::vector<std::uint8_t> output = Convert(u"o.jpg", source, best, &text);
    EXPECT_EQ(text, "13 x 7 -> 13 x 7") << orientation;  // the stored sizes, as for the user's turn
    EXPECT_TRUE(output == Reference(source, static_cast<int>(orientation))) << "orientation " << orientation;
    const DecodedJpeg d = DecodeJpeg(output);
    EXPECT_EQ(d.markerCodes, std::vector<int>{JPEG_APP0}) << "no EXIF block in the output";
  }
}

TEST_F(UprightAndProfileTest, EffectsSeeTheUprightPictureAndTheUsersTurnComesLast) {
  const std::vector<std::uint8_t> source = Sideways(40, 24);
  OutputSettings s;
  s.scale = 0;
  s.quality = 0;
  s.contrast = kContrastAuto;
  s.blur = kBlurSoftFocus;
  s.specialEffect = kEffectOutlineShadow;
  s.outlineShadow.background = kFillOriginal;
  s.outlineShadow.outline = kFillCustom;
  s.outlineShadow.outlineRgb = 0x2040C0;
  s.outlineShadow.shadow = kFillBlack;
  s.outlineShadow.outlineGrouping = 1;
  s.vignetteOn = true;
  s.vignetteShape = kShapeOuterEllipse;
  s.rotation = kFlipHorizontal;  // a mirror after the quarter turn differs from one before it
  std::string text;
  const std::vector<std::uint8_t> output = Convert(u"e.jpg", source, s, &text);
  EXPECT_EQ(text, "40 x 24 -> 40 x 24");
  const DecodedJpeg d = DecodeJpeg(output);
  EXPECT_EQ(d.width, 24);  // upright 24 x 40, then mirrored
  EXPECT_TRUE(output == Reference(source, 6, &s));
}

// Grey and four-component sources turn like colour ones: a tagged file gives
// what its untagged twin gives with the same turn chosen by the user.
TEST_F(UprightAndProfileTest, GreyAndFourComponentSourcesTurnAlike) {
  struct Case { J_COLOR_SPACE input; unsigned orientation; int rotation; };
  const Case cases[] = {{JCS_GRAYSCALE, 6, kRotateClockwise}, {JCS_GRAYSCALE, 3, kRotate180},
                        {JCS_CMYK, 8, kRotateCounterClockwise}, {JCS_CMYK, 2, kFlipHorizontal}};
  for (const Case& c : cases) {
    FixtureOptions o;
    o.width = 21;
    o.height = 11;
    o.input = c.input;
    ExifOptions exif;
    exif.orientation = c.orientation;
    OutputSettings turned;
    turned.rotation = c.rotation;
    const std::vector<std::uint8_t> tagged = Convert(u"t.jpg", Tagged(o, exif), OutputSettings{});
    ASSERT_FALSE(tagged.empty());
    EXPECT_TRUE(tagged == Convert(u"u.jpg", MakeJpeg(o), turned)) << c.input << " " << c.orientation;
  }
}

TEST_F(UprightAndProfileTest, HostileExifConvertsAsUntaggedWithoutAWord) {
  FixtureOptions o;
  o.width = 16;
  o.height = 9;
  std::string plainText;
  const std::vector<std::uint8_t> plain = Convert(u"p.jpg", MakeJpeg(o), OutputSettings{}, &plainText);
  auto with = [](auto change) { ExifOptions e; change(e); return e; };
  const ExifOptions faults[] = {
      with([](ExifOptions& e) { e.cutTo = 11; }),           with([](ExifOptions& e) { e.ifd0Offset = 0xFFFFFFF0u; }),
      with([](ExifOptions& e) { e.entryCount = 0xFFFF; }),  with([](ExifOptions& e) { e.nextIfd = 8; }),
      with([](ExifOptions& e) { e.orientation = 9; }),      with([](ExifOptions& e) { e.type = 4; }),
  };
  for (const ExifOptions& exif : faults) {
    std::string text;
    EXPECT_TRUE(Convert(u"h.jpg", Tagged(o, exif), OutputSettings{}, &text) == plain);
    EXPECT_EQ(text, plainText);
  }
  // Only the first EXIF segment counts; an XMP segment (also APP1) is no EXIF.
  FixtureOptions two = o;
  two.markers = {{kExif, "http://ns.adobe.com/xap/1.0/\0<x/>"}, {kExif, MakeExifSegment(with([](ExifOptions& e) { e.orientation = 9; }))},
                 {kExif, MakeExifSegment({})}};
  EXPECT_TRUE(Convert(u"h.jpg", MakeJpeg(two), OutputSettings{}) == plain);
}

TEST_F(UprightAndProfileTest, AQuarterTurnCostsOnePictureMoreAtMost) {
  const std::vector<std::uint8_t> source = Sideways(640, 480);
  // Two pictures and their row arrays; the slack is for what other tests
  // left cached (a vignette mask), far less than a row.
  const std::uint64_t pixels = 640 * 480 * 3, both = 2 * pixels + (480 + 640) * sizeof(void*);
  OutputSettings s;
  s.scale = 0;
  s.rotation = kRotateClockwise;  // the user's turn on top of the upright one
  struct Case { std::uint64_t budget; const char* text; };
  const Case cases[] = {{both + 4096, "640 x 480 -> 640 x 480"},
                        {2 * pixels, "Failed to allocate memory. (ProcessImage() #2)"}};
  for (const Case& c : cases) {
    const testing::ScopedImageBudget budget(c.budget);
    std::string text;
    Convert(u"m.jpg", source, s, &text);
    EXPECT_EQ(text, c.text);
  }
}

// A well-formed profile of colour space `space` ("RGB ", "GRAY", ...): its
// header gives its length, the space and the signature. At the default
// length it takes three chunks.
std::string Profile(const char* space, std::size_t bytes = 150000) {
  std::string p(bytes, '\0');
  for (std::size_t i = 128; i < p.size(); ++i) p[i] = static_cast<char>(i * 7 + i / 251);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<char>(bytes >> (24 - 8 * b));
  p.replace(16, 4, space);
  p.replace(36, 4, "acsp");
  return p;
}

TEST_F(UprightAndProfileTest, ProfileIsCarriedOnlyWhenItIsOfTheOutputsColourSpace) {
  struct Case { const char* what; J_COLOR_SPACE input; int colorMode; const char* space; bool kept; };
  const Case cases[] = {
      {"colour", JCS_RGB, kColorOriginal, "RGB ", true},
      {"colour, sepia", JCS_RGB, kColorSepia1, "RGB ", true},
      {"grey", JCS_GRAYSCALE, kColorOriginal, "GRAY", true},
      {"grey, grey mode", JCS_GRAYSCALE, kColorGrayscale, "GRAY", true},
      {"colour to grey", JCS_RGB, kColorGrayscale, "RGB ", false},
      {"CMYK", JCS_CMYK, kColorOriginal, "CMYK", false},
      {"grey profile on colour", JCS_RGB, kColorOriginal, "GRAY", false},
      {"CMYK profile on colour", JCS_RGB, kColorOriginal, "CMYK", false},
      {"Lab profile on colour", JCS_RGB, kColorOriginal, "Lab ", false},
      {"colour profile on grey", JCS_GRAYSCALE, kColorOriginal, "RGB ", false},
  };
  for (const Case& c : cases) {
    const std::string profile = Profile(c.space);
    FixtureOptions o;
    o.input = c.input;
    o.markers = MakeIccChunks(profile, 65519);
    OutputSettings s;
    s.colorMode = c.colorMode;
    std::string text;
    const DecodedJpeg d = DecodeJpeg(Convert(u"c.jpg", MakeJpeg(o), s, &text));
    ASSERT_TRUE(d.ok) << c.what << ": " << text;
    EXPECT_EQ(d.iccProfile == profile, c.kept) << c.what;
    if (!c.kept) {
      EXPECT_EQ(d.markerCodes, std::vector<int>{JPEG_APP0}) << c.what;
    }
  }
}

TEST_F(UprightAndProfileTest, MalformedProfileIsDroppedWithoutAWarning) {
  const std::string profile = Profile("RGB ");
  const auto good = MakeIccChunks(profile, 65519);
  auto missing = good;
  missing.erase(missing.begin() + 1);
  auto twice = good;
  twice.push_back(good[0]);
  auto disagree = good;
  disagree[2].second[13] = 4;
  auto zero = good;
  zero[0].second[12] = 0;
  std::string unsigned_ = profile;
  unsigned_.replace(36, 4, "xxxx");
  FixtureOptions o;
  std::string plainText;
  const std::vector<std::uint8_t> plain = Convert(u"p.jpg", MakeJpeg(o), OutputSettings{}, &plainText);
  // Chunks that do not make one profile, then whole chunks of what is no
  // profile: 1 byte, a cut header, a profile cut short of the length its
  // header gives, one longer than it, one without the signature.
  for (const auto& chunks :
       {missing, twice, disagree, zero, MakeIccChunks(profile.substr(0, 1), 65519),
        MakeIccChunks(profile.substr(0, 127), 65519), MakeIccChunks(profile.substr(0, 70000), 65519),
        MakeIccChunks(profile + "more", 65519), MakeIccChunks(unsigned_, 65519)}) {
    o.markers = chunks;
    std::string text;
    EXPECT_TRUE(Convert(u"b.jpg", MakeJpeg(o), OutputSettings{}, &text) == plain);
    EXPECT_EQ(text, plainText);
  }
}

// The library's own tools: djpeg -scale 1/2 SRC | cjpeg -icc PROFILE
// -quality 100 -baseline, PROFILE being what djpeg -icc takes from SRC (a
// photo carrying a packaged Adobe RGB profile).
TEST(UprightAndProfileReference, ProfileAndTurnMatchTheLibrarysTools) {
  ScratchFolder scratch;
  OutputSettings s;
  s.scale = 1;
  s.quality = 0;
  const std::u16string src = testing::ReferencePath("icc_source.jpg");
  Converter converter;
  const ConversionResult& r = converter.Convert(src, scratch.path(), s);
  ASSERT_TRUE(r.converted) << Utf16ToUtf8(r.line);
  const std::vector<std::uint8_t> expected = ReadBytes(testing::ReferencePath("icc_source_s2_q100.jpg"));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(ReadBytes(scratch.File(u"icc_source.jpg")) == expected);
}

}  // namespace
}  // namespace korvane
