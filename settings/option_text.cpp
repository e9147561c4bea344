#include "settings/option_text.h"

#include "settings/number_text.h"

namespace korvane {
namespace {

// The size as the settings line and the labels write it; `times` joins the
// box's sides.
std::u16string SizeText(const OutputSettings& s, const char16_t* times) {
  switch (s.sizeMode) {
    case kSizeLongEdge:
      return u"長辺" + DecimalText(s.longEdge) + u"px";
    case kSizeFit:
      return DecimalText(s.fitWidth) + times + DecimalText(s.fitHeight) + u"以内";
    default:
      return u"1/" + DecimalText(ScaleDenominator(s.scale));
  }
}

}  // namespace

std::u16string FormatSettingsText(const OutputSettings& s) {
  std::u16string t = u"縮小率=";
  t += SizeText(s, u"x");
  t += u", カラー=";
  t += ColorModeLabel(s.colorMode);
  t += u", ";
  t += FormatHex6(s.monoColor);
  t += u", コントラスト=";
  t += ContrastLabel(s.contrast);
  t += u", ぼかし=";
  t += BlurLabel(s.blur);
  t += u", 回転・反転=";
  t += RotationLabel(s.rotation);
  t += u", クオリティ=";
  t += s.maxKb > 0 ? DecimalText(s.maxKb) + u"KB以下" : DecimalText(QualityValue(s.quality));
  return t;
}

std::u16string FormatVignetteText(const OutputSettings& s) {
  if (!s.vignetteOn) return u"なし, -, -";
  return FormatHex6(s.vignetteRgb) + u", " + VignetteShapeLabel(s.vignetteShape) + u", " +
         VignetteThicknessLabel(s.vignetteThickness);
}

// A box with one side left free (0) names the side it limits: "幅1200px以内"
// reads where "1200×0以内" would puzzle. The settings line keeps the box form.
std::u16string SizeModeText(const OutputSettings& s) {
  if (s.sizeMode == kSizeFit && s.fitWidth > 0 && s.fitHeight <= 0)
    return u"幅" + DecimalText(s.fitWidth) + u"px以内";
  if (s.sizeMode == kSizeFit && s.fitWidth <= 0 && s.fitHeight > 0)
    return u"高さ" + DecimalText(s.fitHeight) + u"px以内";
  return SizeText(s, u"×");
}

std::u16string QualityModeText(const OutputSettings& s) {
  if (s.maxKb <= 0) return DecimalText(QualityValue(s.quality));
  if (s.maxKb % 1024 == 0) return DecimalText(s.maxKb / 1024) + u"MB以下";
  return DecimalText(s.maxKb) + u"KB以下";
}

}  // namespace korvane
