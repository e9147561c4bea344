#include "settings/option_text.h"

#include "settings/number_text.h"

namespace korvane {

std::u16string FormatSettingsText(const OutputSettings& s) {
  std::u16string t = u"縮小率=1/";
  t += DecimalText(ScaleDenominator(s.scale));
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
  t += DecimalText(QualityValue(s.quality));
  return t;
}

std::u16string FormatVignetteText(const OutputSettings& s) {
  if (!s.vignetteOn) return u"なし, -, -";
  return FormatHex6(s.vignetteRgb) + u", " + VignetteShapeLabel(s.vignetteShape) + u", " +
         VignetteThicknessLabel(s.vignetteThickness);
}

}  // namespace korvane
