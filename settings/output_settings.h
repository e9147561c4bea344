// The record of every conversion option, its enumerations, labels and value
// tables. Colours are 0x00BBGGRR (red in the lowest byte), as the OS uses them.
#pragma once

#include <cstdint>

namespace korvane {

using ColorRef = std::uint32_t;

enum ColorMode : std::int32_t {
  kColorOriginal = 0,
  kColorVivid1, kColorVivid2, kColorVivid3, kColorVivid4,
  kColorFade1, kColorFade2, kColorFade3, kColorFade4,
  kColorNaturalSepia, kColorBlueSepia,
  kColorSepia1, kColorSepia2, kColorSepia3,
  kColorMono, kColorNegative, kColorGrayscale,
  kColorModeCount
};

enum ContrastMode : std::int32_t {
  kContrastOriginal = 0, kContrastAuto,
  kContrastLevel1, kContrastLevel2, kContrastLevel3,
  kContrastLevel4, kContrastLevel5, kContrastLevel6,
  kContrastModeCount
};

enum BlurMode : std::int32_t {
  kBlurNone = 0, kBlurSoftFocus, kBlurSuperSoftFocus,
  kBlurLight, kBlurMedium, kBlurStrong,
  kBlurModeCount
};

enum RotationMode : std::int32_t {
  kRotateNone = 0, kRotateClockwise, kRotateCounterClockwise,
  kRotate180, kFlipHorizontal, kFlipVertical,
  kRotationModeCount
};

enum VignetteColor : std::int32_t {
  kVignetteNone = 0, kVignetteWhite, kVignetteBlack, kVignetteCustom,
  kVignetteColorCount
};

enum VignetteShape : std::int32_t {
  kShapeFrame = 0, kShapeOuterEllipse, kShapeInnerEllipse,
  kVignetteShapeCount
};

enum VignetteThickness : std::int32_t {
  kThicknessThin = 0, kThicknessMedium, kThicknessThick,
  kVignetteThicknessCount
};

enum SpecialEffect : std::int32_t {
  kEffectNone = 0, kEffectOutlineShadow,
  kSpecialEffectCount
};

enum FillChoice : std::int32_t {
  kFillOriginal = 0,  // background: the picture's own pixels; outline/shadow: none
  kFillWhite, kFillBlack, kFillCustom, kFillRandomVivid, kFillRandomPale,
  kFillChoiceCount
};

// How the output's size is chosen: 1/N of the source (the DCT scaling, the
// `scale` index), a longer side of `longEdge` pixels, or the largest
// picture in proportion that fits `fitWidth` x `fitHeight` (a 0 leaves that
// side free). The last two never enlarge and apply to the picture as
// written, after the user's turn.
enum SizeMode : std::int32_t {
  kSizeScale = 0, kSizeLongEdge, kSizeFit,
  kSizeModeCount
};

// The largest width, height or long edge a size may ask for.
constexpr std::int32_t kMaxAskedSide = 65500;
// The smallest file-size limit, in KB.
constexpr std::int32_t kMinFileKb = 10;
// The largest, 2 GB less 1 KB: a file-size limit beyond what a JPEG holds.
constexpr std::int32_t kMaxFileKb = 2 * 1024 * 1024 - 1;

struct OutlineShadowSettings {
  std::int32_t background = kFillOriginal;
  ColorRef backgroundRgb = 0xFFFFFF;
  ColorRef backgroundRandomRgb = 0;
  std::int32_t outline = kFillBlack;
  ColorRef outlineRgb = 0x000000;
  ColorRef outlineRandomRgb = 0;
  std::int32_t outlineLevel = 4;
  std::uint8_t outlineGrouping = 0;
  std::uint8_t outlineSmoothing = 1;
  std::uint8_t outlineBeforeBlur = 1;
  std::int32_t shadow = kFillBlack;
  ColorRef shadowRgb = 0x000000;
  ColorRef shadowRandomRgb = 0;
  std::int32_t shadowLevel = 50;
  std::uint8_t shadowGrouping = 0;
  std::uint8_t shadowSmoothing = 1;
  std::uint8_t shadowBeforeBlur = 1;
  std::uint8_t outlineUnderShadow = 0;
  std::uint8_t shadowTakesOutlineColor = 0;

  // Every field back to its initial value except the three random colours.
  void Reset();
  // True when any of the 19 fields differs, random colours included.
  bool Differs(const OutlineShadowSettings& other) const;
};

// The three fields of one fill group (background, outline, shadow): its
// FillChoice, its custom colour and its random colour.
struct FillFields {
  std::int32_t OutlineShadowSettings::*choice;
  ColorRef OutlineShadowSettings::*rgb;
  ColorRef OutlineShadowSettings::*randomRgb;
};

// The seven fields of one drawn layer: its fill group, the level of its
// slider and its three check boxes. The outline and the shadow are read,
// compared and edited through these, never field by field.
struct LayerFields {
  FillFields fill;
  std::int32_t OutlineShadowSettings::*level;
  std::uint8_t OutlineShadowSettings::*grouping;
  std::uint8_t OutlineShadowSettings::*smoothing;
  std::uint8_t OutlineShadowSettings::*beforeBlur;
};

inline constexpr FillFields kBackgroundFill = {&OutlineShadowSettings::background,
                                               &OutlineShadowSettings::backgroundRgb,
                                               &OutlineShadowSettings::backgroundRandomRgb};
inline constexpr LayerFields kOutlineLayer = {
    {&OutlineShadowSettings::outline, &OutlineShadowSettings::outlineRgb,
     &OutlineShadowSettings::outlineRandomRgb},
    &OutlineShadowSettings::outlineLevel, &OutlineShadowSettings::outlineGrouping,
    &OutlineShadowSettings::outlineSmoothing, &OutlineShadowSettings::outlineBeforeBlur};
inline constexpr LayerFields kShadowLayer = {
    {&OutlineShadowSettings::shadow, &OutlineShadowSettings::shadowRgb,
     &OutlineShadowSettings::shadowRandomRgb},
    &OutlineShadowSettings::shadowLevel, &OutlineShadowSettings::shadowGrouping,
    &OutlineShadowSettings::shadowSmoothing, &OutlineShadowSettings::shadowBeforeBlur};

struct OutputSettings {
  std::int32_t scale = 1;  // index into scaleDenominators: 1/2
  std::int32_t contrast = kContrastOriginal;
  std::int32_t colorMode = kColorOriginal;
  ColorRef monoColor = 0xFF0000;  // pure blue
  std::int32_t rotation = kRotateNone;
  std::int32_t blur = kBlurNone;
  std::uint8_t vignetteOn = 0;
  ColorRef vignetteRgb = 0xFFFFFF;
  std::int32_t vignetteShape = kShapeFrame;
  std::int32_t vignetteThickness = kThicknessMedium;
  std::int32_t quality = 0;  // index into qualityValues: 100 (Reset gives 90)
  std::int32_t sizeMode = kSizeScale;
  std::int32_t longEdge = 1600;  // pixels on the longer side, for kSizeLongEdge
  std::int32_t fitWidth = 1920;  // the box for kSizeFit; 0 leaves a side free
  std::int32_t fitHeight = 1080;
  // The largest output file in KB (1024 bytes), written at the highest
  // quality that fits; 0 writes at `quality`.
  std::int32_t maxKb = 0;
  std::int32_t specialEffect = kEffectNone;
  OutlineShadowSettings outlineShadow;
  std::uint8_t compactView = 0;
  // Whether outputs carry the source's capture date. Not an option the
  // history file keeps: only the command-line tool turns it off, for its run.
  std::uint8_t captureDate = 1;

  // Back to the initial options (quality 90); keeps the chosen colours, the outline and
  // shadow parameters, the view mode and the capture date's switch.
  void Reset();
  // Takes fields scale..outlineShadow from `other`; never the view mode nor
  // the capture date's switch.
  void CopyOptions(const OutputSettings& other);
};

VignetteColor VignetteChoice(const OutputSettings& settings);

// optionLabels holds one stretch per enumeration, each as long as its
// enumeration and in this order, so that every base follows from the counts:
// adding a value to an enumeration moves the stretches after it with it.
// Whatever lists an enumeration's values (the dialogs' lists, the history
// reader, the command line's names) takes its length from the stretch.
struct OptionStretch {
  int base;   // the index in optionLabels of value 0
  int count;  // the number of values, and of labels
};

// The stretch of `count` labels that follows `before`.
constexpr OptionStretch StretchAfter(OptionStretch before, int count) {
  return {before.base + before.count, count};
}

constexpr OptionStretch kContrastLabels = {0, kContrastModeCount};
constexpr OptionStretch kColorModeLabels = StretchAfter(kContrastLabels, kColorModeCount);
constexpr OptionStretch kBlurLabels = StretchAfter(kColorModeLabels, kBlurModeCount);
constexpr OptionStretch kVignetteColorLabels = StretchAfter(kBlurLabels, kVignetteColorCount);
constexpr OptionStretch kVignetteShapeLabels = StretchAfter(kVignetteColorLabels, kVignetteShapeCount);
constexpr OptionStretch kVignetteThicknessLabels = StretchAfter(kVignetteShapeLabels, kVignetteThicknessCount);
constexpr OptionStretch kRotationLabels = StretchAfter(kVignetteThicknessLabels, kRotationModeCount);
constexpr OptionStretch kSpecialEffectLabels = StretchAfter(kRotationLabels, kSpecialEffectCount);
constexpr int kOptionLabelCount = kSpecialEffectLabels.base + kSpecialEffectLabels.count;
// kOptionLabelCount texts: the definition checks its own length.
extern const char16_t* const optionLabels[];

constexpr int kScaleCount = 4;
constexpr int kQualityCount = 10;
extern const int scaleDenominators[kScaleCount];
extern const int qualityValues[kQualityCount];

// The label of `value` in `stretch`, or an empty text for a value outside it.
const char16_t* OptionLabel(OptionStretch stretch, int value);
const char16_t* ContrastLabel(int value);
const char16_t* ColorModeLabel(int value);
const char16_t* BlurLabel(int value);
const char16_t* VignetteColorLabel(int value);
const char16_t* VignetteShapeLabel(int value);
const char16_t* VignetteThicknessLabel(int value);
const char16_t* RotationLabel(int value);
const char16_t* SpecialEffectLabel(int value);

// Table look-ups clamped into range, so that a stray index never reads
// outside the tables.
int ScaleDenominator(int scaleIndex);
int QualityValue(int qualityIndex);

}  // namespace korvane
