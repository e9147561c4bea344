/*
 * Defines the option labels, the value tables, and the reset, copy and compare operations of the
 * settings records. The labels sit in one flat array cut into stretches by the OptionStretch
 * constants. A static_assert ties the array's length to those counts. OutlineShadowSettings is
 * compared and reset through the member-pointer tables kBackgroundFill, kOutlineLayer and
 * kShadowLayer, so its outline and shadow share one code path.
 */
#include "settings/output_settings.h"

namespace korvane {

const char16_t* const optionLabels[] = {
    // ContrastMode (the digits are full-width)
    u"オリジナル", u"自動調整", u"レベル１", u"レベル２", u"レベル３", u"レベル４",
    u"レベル５", u"レベル６",
    // ColorMode
    u"オリジナル", u"あざやかx1", u"あざやかx2", u"あざやかx3", u"あざやかx4",
    u"色あせx1", u"色あせx2", u"色あせx3", u"色あせx4", u"ナチュラルセピア",
    u"ブルーセピア", u"セピアx1", u"セピアx2", u"セピアx3", u"モノカラー", u"ネガ",
    u"グレースケール",
    // BlurMode
    u"なし", u"ソフトフォーカス", u"スーパーソフトフォーカス", u"ちょいぼけ",
    u"ややぼけ", u"ぼけぼけ",
    // VignetteColor
    u"なし", u"白", u"黒", u"カスタム",
    // VignetteShape (full-width parentheses)
    u"フレーム", u"まる（外側）", u"まる（内側）",
    // VignetteThickness
    u"薄め", u"標準", u"厚め",
    // RotationMode (U+00B0 degree sign)
    u"なし", u"右回り", u"左回り", u"180°回転", u"左右反転", u"上下反転",
    // SpecialEffect
    u"なし", u"輪郭と影",
};
// A label added or dropped without its enumeration value fails here at compile time. A label in
// the wrong place within the right total does not.
static_assert(sizeof(optionLabels) / sizeof(optionLabels[0]) == kOptionLabelCount,
              "one label for every value of every enumeration, in the enumerations' order");

const int scaleDenominators[kScaleCount] = {1, 2, 4, 8};
const int qualityValues[kQualityCount] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};

namespace {

// Lists both drawn layers, so that Reset can walk them alike.
constexpr LayerFields kLayers[] = {kOutlineLayer, kShadowLayer};

// The 19 fields in their order, with the padding of their alignment: a field
// added to the record needs its place in Differs (and in Reset when it is a
// random colour).
static_assert(sizeof(OutlineShadowSettings) == 56, "the outline-and-shadow record's layout");

template <typename T>
bool Same(const OutlineShadowSettings& a, const OutlineShadowSettings& b, T OutlineShadowSettings::*field) {
  // Reads the same member of both records through the pointer to member, so one template compares
  // fields of every type.
  return a.*field == b.*field;
}

bool SameFill(const OutlineShadowSettings& a, const OutlineShadowSettings& b, const FillFields& f) {
  return Same(a, b, f.choice) && Same(a, b, f.rgb) && Same(a, b, f.randomRgb);
}

bool SameLayer(const OutlineShadowSettings& a, const OutlineShadowSettings& b, const LayerFields& l) {
  return SameFill(a, b, l.fill) && Same(a, b, l.level) && Same(a, b, l.grouping) &&
         Same(a, b, l.smoothing) && Same(a, b, l.beforeBlur);
}

}  // namespace

void OutlineShadowSettings::Reset() {
  OutlineShadowSettings fresh;
  // Starts from a default-built record and copies back the three random colours. A reset therefore
  // keeps those colours while everything else returns to its initial value.
  fresh.*kBackgroundFill.randomRgb = this->*kBackgroundFill.randomRgb;
  for (const LayerFields& layer : kLayers) fresh.*layer.fill.randomRgb = this->*layer.fill.randomRgb;
  *this = fresh;
}

bool OutlineShadowSettings::Differs(const OutlineShadowSettings& o) const {
  return !SameFill(*this, o, kBackgroundFill) || !SameLayer(*this, o, kOutlineLayer) ||
         !SameLayer(*this, o, kShadowLayer) || outlineUnderShadow != o.outlineUnderShadow ||
         shadowTakesOutlineColor != o.shadowTakesOutlineColor;
}

void OutputSettings::Reset() {
  scale = 1;
  contrast = kContrastOriginal;
  colorMode = kColorOriginal;
  rotation = kRotateNone;
  blur = kBlurNone;
  vignetteOn = 0;
  vignetteShape = kShapeFrame;
  vignetteThickness = kThicknessMedium;
  quality = 1;  // 90: at 100 a half-size output outweighs its phone-camera source
  sizeMode = kSizeScale;
  maxKb = 0;
  specialEffect = kEffectNone;
}

void OutputSettings::CopyOptions(const OutputSettings& o) {
  // The view mode and the capture-date switch are saved before the whole record is assigned and
  // put back after. Every other field, the outline-and-shadow record included, comes from `other`.
  const std::uint8_t keepView = compactView, keepDate = captureDate;
  *this = o;
  compactView = keepView;
  captureDate = keepDate;
}

VignetteColor VignetteChoice(const OutputSettings& s) {
  if (!s.vignetteOn) return kVignetteNone;
  // Only exact white or exact black counts as that choice; any other colour, such as 0xFEFEFE, is
  // custom.
  if (s.vignetteRgb == 0xFFFFFF) return kVignetteWhite;
  if (s.vignetteRgb == 0x000000) return kVignetteBlack;
  return kVignetteCustom;
}

const char16_t* OptionLabel(OptionStretch stretch, int value) {
  // An out-of-range value yields an empty text rather than a neighbouring stretch's label. For
  // example, ContrastLabel(8) returns "" instead of the first colour label.
  if (value < 0 || value >= stretch.count) return u"";
  return optionLabels[stretch.base + value];
}

const char16_t* ContrastLabel(int v) { return OptionLabel(kContrastLabels, v); }
const char16_t* ColorModeLabel(int v) { return OptionLabel(kColorModeLabels, v); }
const char16_t* BlurLabel(int v) { return OptionLabel(kBlurLabels, v); }
const char16_t* VignetteColorLabel(int v) { return OptionLabel(kVignetteColorLabels, v); }
const char16_t* VignetteShapeLabel(int v) { return OptionLabel(kVignetteShapeLabels, v); }
const char16_t* VignetteThicknessLabel(int v) { return OptionLabel(kVignetteThicknessLabels, v); }
const char16_t* RotationLabel(int v) { return OptionLabel(kRotationLabels, v); }
const char16_t* SpecialEffectLabel(int v) { return OptionLabel(kSpecialEffectLabels, v); }

// Clamps to the ends of the tables: ScaleDenominator(-1) gives 1, ScaleDenominator(9) gives 8, and
// QualityValue(12) gives 10.
int ScaleDenominator(int i) { return scaleDenominators[i < 0 ? 0 : i >= kScaleCount ? kScaleCount - 1 : i]; }
int QualityValue(int i) { return qualityValues[i < 0 ? 0 : i >= kQualityCount ? kQualityCount - 1 : i]; }

}  // namespace korvane
