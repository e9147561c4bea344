/*
 * Checks AskedOutputSize, which turns an upright picture size and the size mode in OutputSettings
 * into the pixel size to produce, and the short texts that SizeModeText and QualityModeText give
 * for each mode. LongEdge and Fit build settings for the two sized modes. A default record stays
 * in the 1/N scale mode, which AskedOutputSize leaves unsized.
 */
#include "settings/output_size.h"

#include <gtest/gtest.h>

#include "settings/option_text.h"

namespace korvane {
namespace {

OutputSettings LongEdge(int side, int rotation = kRotateNone) {
  OutputSettings s;
  s.sizeMode = kSizeLongEdge;
  s.longEdge = side;
  s.rotation = rotation;
  return s;
}

OutputSettings Fit(int width, int height, int rotation = kRotateNone) {
  OutputSettings s;
  s.sizeMode = kSizeFit;
  s.fitWidth = width;
  s.fitHeight = height;
  s.rotation = rotation;
  return s;
}

TEST(AskedOutputSize, LongEdgeAndBoxesInProportionNeverEnlarged) {
  struct Case {
    const char* what;
    PixelSize upright;
    OutputSettings settings;
    PixelSize expected;
  };
  // Sizes are rounded to the nearest pixel, so 6000 x 4000 to a long edge of 1600 gives
  // 4000*1600/6000 = 1066.7, which becomes 1067. For a quarter turn the box is swapped against the
  // upright picture, so 4000 x 3000 in Fit(1920, 1080) turned clockwise scales by 1080/4000 to
  // 1080 x 810, while half a turn keeps 1440 x 1080.
  const Case cases[] = {
      {"landscape long edge, rounded", {6000, 4000}, LongEdge(1600), {1600, 1067}},
      {"portrait long edge", {4000, 6000}, LongEdge(1600), {1067, 1600}},
      {"a quarter turn leaves the long edge", {6000, 4000}, LongEdge(1600, kRotateCounterClockwise), {1600, 1067}},
      {"already within: kept", {1200, 800}, LongEdge(1600), {1200, 800}},
      {"exactly the long edge: kept", {1600, 900}, LongEdge(1600), {1600, 900}},
      {"half a pixel rounds up", {4, 3}, LongEdge(2), {2, 2}},
      {"box, the height binds", {4000, 3000}, Fit(1920, 1080), {1440, 1080}},
      {"box, the width binds", {4000, 1000}, Fit(1920, 1080), {1920, 480}},
      {"box as written after a clockwise turn", {4000, 3000}, Fit(1920, 1080, kRotateClockwise), {1080, 810}},
      {"half a turn keeps the box", {4000, 3000}, Fit(1920, 1080, kRotate180), {1440, 1080}},
      {"free height", {4000, 3000}, Fit(1920, 0), {1920, 1440}},
      {"free width", {4000, 3000}, Fit(0, 1080), {1440, 1080}},
      {"free side turned with the box", {4000, 3000}, Fit(0, 1080, kRotateClockwise), {1080, 810}},
      {"box larger than the picture: kept", {800, 600}, Fit(1920, 1080), {800, 600}},
      {"a thin strip keeps one pixel", {10000, 1}, Fit(100, 100), {100, 1}},
      {"no side set: kept", {4000, 3000}, Fit(0, 0), {4000, 3000}},
      {"1/N is not sized here", {4000, 3000}, OutputSettings{}, {4000, 3000}},
  };
  for (const Case& c : cases) {
    const PixelSize got = AskedOutputSize(c.upright, c.settings);
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
  }
}

TEST(SizeAndQualityLabels, EachModeHasItsShortLabel) {
  OutputSettings s;
  EXPECT_EQ(SizeModeText(s), u"1/2");
  EXPECT_EQ(SizeModeText(LongEdge(1600)), u"長辺1600px");
  EXPECT_EQ(SizeModeText(Fit(1200, 900)), u"1200×900以内");
  EXPECT_EQ(SizeModeText(Fit(1200, 0)), u"幅1200px以内");
  EXPECT_EQ(SizeModeText(Fit(0, 900)), u"高さ900px以内");
  // Quality index 1 reads as 90. Once maxKb is set, the text shows the limit instead, with 2048
  // shown as 2MB.
  s.quality = 1;
  EXPECT_EQ(QualityModeText(s), u"90");
  s.maxKb = 750;
  EXPECT_EQ(QualityModeText(s), u"750KB以下");
  s.maxKb = 2048;
  EXPECT_EQ(QualityModeText(s), u"2MB以下");
}

}  // namespace
}  // namespace korvane
