/*
 * Checks the OutputSettings and OutlineShadowSettings records and their helpers: the values a new
 * record holds, which fields Reset clears and which it keeps, what CopyOptions takes, how Differs
 * compares, how VignetteChoice reads the flag and the colour, the label stretches, and the scale
 * and quality lookups. Each case builds its own records, so no state passes between cases. Most
 * expected values are table indexes or constants rather than the values they stand for.
 */
#include "settings/output_settings.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(OutputSettings, FreshRecordHoldsTheInitialValues) {
  const OutputSettings s;
  EXPECT_EQ(s.scale, 1);  // 1/2, not 1/1
  // Index 1 reads the same table that ValueTables checks, where index 0 gives 1 and index 3 gives
  // 8.
  EXPECT_EQ(ScaleDenominator(s.scale), 2);
  // The default quality index reads as 100, the same value that index 0 gives in ValueTables.
  EXPECT_EQ(QualityValue(s.quality), 100);
  EXPECT_EQ(s.monoColor, 0xFF0000u);
  EXPECT_EQ(s.vignetteRgb, 0xFFFFFFu);
  EXPECT_EQ(s.vignetteThickness, kThicknessMedium);
  EXPECT_FALSE(s.vignetteOn);
  EXPECT_FALSE(s.compactView);
  EXPECT_EQ(s.outlineShadow.outline, kFillBlack);
  EXPECT_EQ(s.outlineShadow.outlineLevel, 4);
  EXPECT_EQ(s.outlineShadow.shadowLevel, 50);
  EXPECT_TRUE(s.outlineShadow.outlineSmoothing);
  EXPECT_TRUE(s.outlineShadow.shadowBeforeBlur);
  EXPECT_EQ(s.outlineShadow.backgroundRandomRgb, 0u);
}

TEST(OutputSettings, ResetKeepsColoursOutlineShadowAndView) {
  OutputSettings s;
  s.scale = 3;
  s.contrast = kContrastLevel4;
  s.colorMode = kColorMono;
  s.monoColor = 0x123456;
  s.rotation = kRotate180;
  s.blur = kBlurStrong;
  s.vignetteOn = 1;
  s.vignetteRgb = 0x00AA00;
  s.vignetteShape = kShapeInnerEllipse;
  s.vignetteThickness = kThicknessThick;
  s.quality = 9;
  s.specialEffect = kEffectOutlineShadow;
  s.outlineShadow.shadowLevel = 200;
  s.compactView = 1;
  // Every field was first moved off its initial value, so each expectation below tells a cleared
  // field from a kept one.
  s.Reset();
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.contrast, 0);
  EXPECT_EQ(s.colorMode, 0);
  EXPECT_EQ(s.rotation, 0);
  EXPECT_EQ(s.blur, 0);
  EXPECT_FALSE(s.vignetteOn);
  EXPECT_EQ(s.vignetteShape, 0);
  // This is 1 here and kThicknessMedium in the fresh-record case, so Reset restores the thickness
  // that a new record starts with.
  EXPECT_EQ(s.vignetteThickness, 1);
  EXPECT_EQ(s.quality, 1);  // 90
  EXPECT_EQ(s.specialEffect, 0);
  // The colours, the outline and shadow block and the compact view keep the values set above
  // through Reset.
  EXPECT_EQ(s.monoColor, 0x123456u);
  EXPECT_EQ(s.vignetteRgb, 0x00AA00u);
  EXPECT_EQ(s.outlineShadow.shadowLevel, 200);
  EXPECT_TRUE(s.compactView);
}

TEST(OutputSettings, CopyOptionsTakesEverythingButTheViewAndTheDateSwitch) {
  OutputSettings from;
  from.scale = 0;
  from.colorMode = kColorNegative;
  from.quality = 7;
  from.outlineShadow.outlineRandomRgb = 0x010203;
  from.compactView = 1;
  from.captureDate = 0;
  OutputSettings to;
  to.CopyOptions(from);
  EXPECT_EQ(to.scale, 0);
  EXPECT_EQ(to.colorMode, kColorNegative);
  EXPECT_EQ(to.quality, 7);
  EXPECT_EQ(to.outlineShadow.outlineRandomRgb, 0x010203u);
  // The view and the date switch keep the receiving record's values, false and true when new,
  // rather than the source's 1 and 0.
  EXPECT_FALSE(to.compactView);
  EXPECT_TRUE(to.captureDate);
}

TEST(OutlineShadowSettings, ResetLeavesRandomColoursAndDiffersSeesThem) {
  OutlineShadowSettings s;
  s.background = kFillCustom;
  s.outlineLevel = 99;
  s.shadowGrouping = 1;
  s.outlineUnderShadow = 1;
  s.backgroundRandomRgb = 0x111111;
  s.outlineRandomRgb = 0x222222;
  s.shadowRandomRgb = 0x333333;
  // Reset returns the block to a new record's values except for the three random colours. A new
  // record given those same colours therefore shows no difference.
  s.Reset();
  OutlineShadowSettings expected;
  expected.backgroundRandomRgb = 0x111111;
  expected.outlineRandomRgb = 0x222222;
  expected.shadowRandomRgb = 0x333333;
  EXPECT_FALSE(s.Differs(expected));

  // Two records that differ only in one random colour count as different.
  OutlineShadowSettings other = expected;
  other.shadowRandomRgb = 0x333334;
  EXPECT_TRUE(expected.Differs(other));
  other = expected;
  // A field that the setup never touched also counts.
  other.shadowTakesOutlineColor = 1;
  EXPECT_TRUE(expected.Differs(other));
}

// Differs reads the layers through their descriptions: each of the 19 fields,
// named here one by one, must count on its own.
TEST(OutlineShadowSettings, DiffersSeesEveryField) {
  using P = OutlineShadowSettings;
  using Change = void (*)(P&);
  const Change changes[] = {
      [](P& p) { p.background = kFillWhite; },     [](P& p) { p.backgroundRgb = 1; },
      [](P& p) { p.backgroundRandomRgb = 1; },     [](P& p) { p.outline = kFillWhite; },
      [](P& p) { p.outlineRgb = 1; },              [](P& p) { p.outlineRandomRgb = 1; },
      [](P& p) { p.outlineLevel = 5; },            [](P& p) { p.outlineGrouping = 1; },
      [](P& p) { p.outlineSmoothing = 0; },        [](P& p) { p.outlineBeforeBlur = 0; },
      [](P& p) { p.shadow = kFillWhite; },         [](P& p) { p.shadowRgb = 1; },
      [](P& p) { p.shadowRandomRgb = 1; },         [](P& p) { p.shadowLevel = 51; },
      [](P& p) { p.shadowGrouping = 1; },          [](P& p) { p.shadowSmoothing = 0; },
      [](P& p) { p.shadowBeforeBlur = 0; },        [](P& p) { p.outlineUnderShadow = 1; },
      [](P& p) { p.shadowTakesOutlineColor = 1; },
  };
  // Each change moves one field a step off its initial value on a new record, for example
  // outlineLevel 5 against 4 and shadowLevel 51 against 50. Both argument orders are checked, and
  // the counter names the failing entry, from 1 for background to 19 for shadowTakesOutlineColor.
  int field = 0;
  for (const Change change : changes) {
    ++field;
    P changed;
    change(changed);
    EXPECT_TRUE(P().Differs(changed)) << "field " << field;
    EXPECT_TRUE(changed.Differs(P())) << "field " << field;
  }
}

TEST(OutputSettings, VignetteChoiceFollowsFlagAndColour) {
  struct Case { bool on; ColorRef rgb; VignetteColor expected; };
  // With the flag off, the colour is ignored. With it on, only exact white or exact black picks
  // its own choice, so 0xFFFFFE, one below white, is already custom.
  const Case cases[] = {
      {false, 0xFFFFFF, kVignetteNone}, {false, 0x123456, kVignetteNone},
      {true, 0xFFFFFF, kVignetteWhite}, {true, 0x000000, kVignetteBlack},
      {true, 0x123456, kVignetteCustom}, {true, 0xFFFFFE, kVignetteCustom},
  };
  for (const Case& c : cases) {
    OutputSettings s;
    s.vignetteOn = c.on;
    s.vignetteRgb = c.rgb;
    EXPECT_EQ(VignetteChoice(s), c.expected) << c.on << " " << std::hex << c.rgb;
  }
}

TEST(OptionLabels, StretchesHoldTheExactTexts) {
  struct Case { const char16_t* got; const char16_t* want; };
  const Case cases[] = {
      {ContrastLabel(0), u"オリジナル"},      {ContrastLabel(1), u"自動調整"},
      {ContrastLabel(2), u"レベル\uFF11"},     {ContrastLabel(7), u"レベル\uFF16"},
      {ColorModeLabel(0), u"オリジナル"},     {ColorModeLabel(1), u"あざやかx1"},
      {ColorModeLabel(8), u"色あせx4"},       {ColorModeLabel(9), u"ナチュラルセピア"},
      {ColorModeLabel(14), u"モノカラー"},    {ColorModeLabel(16), u"グレースケール"},
      {BlurLabel(0), u"なし"},                {BlurLabel(2), u"スーパーソフトフォーカス"},
      {BlurLabel(5), u"ぼけぼけ"},            {VignetteColorLabel(3), u"カスタム"},
      {VignetteShapeLabel(1), u"まる\uFF08外側\uFF09"}, {VignetteShapeLabel(2), u"まる（内側）"},
      {VignetteThicknessLabel(0), u"薄め"},   {VignetteThicknessLabel(2), u"厚め"},
      {RotationLabel(3), u"180\u00B0回転"},  {RotationLabel(5), u"上下反転"},
      {SpecialEffectLabel(1), u"輪郭と影"},
      // Outside a stretch: an empty text, never the neighbour's label.
      {ColorModeLabel(17), u""},              {RotationLabel(-1), u""},
  };
  // Each label function reads its own stretch of optionLabels. An index outside that stretch,
  // whether past its end or below zero, gives an empty text.
  for (const Case& c : cases) EXPECT_EQ(std::u16string(c.got), std::u16string(c.want));
  // The table is also read directly: index 48 holds the same text as SpecialEffectLabel(1), and
  // kColorModeLabels.base places the colour-mode stretch within the table.
  EXPECT_EQ(std::u16string(optionLabels[48]), u"輪郭と影");
  EXPECT_EQ(std::u16string(optionLabels[kColorModeLabels.base + 15]), u"ネガ");
}

TEST(ValueTables, ScaleAndQuality) {
  EXPECT_EQ(ScaleDenominator(0), 1);
  EXPECT_EQ(ScaleDenominator(3), 8);
  EXPECT_EQ(QualityValue(0), 100);
  EXPECT_EQ(QualityValue(9), 10);
  EXPECT_EQ(QualityValue(4), 60);
  // Stray indexes stay inside the tables.
  EXPECT_EQ(ScaleDenominator(-5), 1);
  // Past the end, the last entry is read: 99 gives the same 8 as index 3, and QualityValue(10)
  // repeats index 9's value of 10.
  EXPECT_EQ(ScaleDenominator(99), 8);
  EXPECT_EQ(QualityValue(10), 10);
}

}  // namespace
}  // namespace korvane
