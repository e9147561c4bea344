#include "effects/effect_descriptions.h"

#include <initializer_list>
#include <type_traits>

#include "effects/color_mode.h"
#include "effects/contrast.h"
#include "effects/outline_shadow.h"

namespace korvane {
namespace {

// One field of the record; outline and shadow compares its own fields.
template <auto kField>
bool Differs(const OutputSettings& a, const OutputSettings& b) {
  if constexpr (std::is_same_v<std::decay_t<decltype(a.*kField)>, OutlineShadowSettings>)
    return (a.*kField).Differs(b.*kField);
  else
    return a.*kField != b.*kField;
}

std::uint64_t NoNewBytes(const EffectScratch&, std::uint32_t, std::uint32_t, bool, const OutputSettings&) {
  return 0;
}

// --- colour mode: a grey picture keeps its levels whatever the mode.

bool ColorModeChanges(const OutputSettings& s, bool singleChannel) {
  return !singleChannel && s.colorMode > kColorOriginal && s.colorMode < kColorGrayscale;
}

bool RunColorMode(const EffectPass& p) {
  ApplyColorMode(p.rows, p.width, p.height, p.settings.colorMode, p.settings.monoColor);
  return true;
}

// --- contrast: a value outside the levels stretches as the strongest one.

bool ContrastChanges(const OutputSettings& s, bool) { return s.contrast != kContrastOriginal; }

bool RunContrast(const EffectPass& p) {
  ApplyContrast(p.rows, p.width, p.height, p.singleChannel, p.settings.contrast);
  return true;
}

// --- outline and shadow: its layers come before or after the blur.

bool BlurOn(const OutputSettings& s) { return s.blur != kBlurNone; }

bool OutlineShadowChanges(const OutputSettings& s, bool) {
  return s.specialEffect == kEffectOutlineShadow && OutlineShadowPaints(s.outlineShadow);
}

// Each layer's grey and smoothed plane and both mask bands, less those the
// workspace already holds for this size.
std::uint64_t OutlineShadowNewBytes(const EffectScratch& kept, std::uint32_t width, std::uint32_t height, bool,
                                   const OutputSettings&) {
  const OutlineShadowWorkspace& ws = kept.outlineShadow;
  const bool sameSize = ws.width == width && ws.height == height;
  const std::uint64_t plane = ImageRowsBytes(width, height, 1);
  const std::uint64_t band = ImageRowsBytes(width, height < kMaskBandRows ? height : kMaskBandRows, 1);
  std::uint64_t bytes = 0;
  for (const ImageRows* p : {&ws.outlineGray, &ws.outlineSmooth, &ws.shadowGray, &ws.shadowSmooth})
    if (!sameSize || p->empty()) bytes = AddBytes(bytes, plane);
  for (const ImageRows* m : {&ws.outlineMask, &ws.shadowMask})
    if (!sameSize || m->empty()) bytes = AddBytes(bytes, band);
  return bytes;
}

// A plane this stage could not have is found missing by the painting stage.
bool MakeOutlineShadowPlanes(const EffectPass& p) {
  PrepareOutlineShadow(p.rows, p.width, p.height, p.singleChannel, BlurOn(p.settings), p.outlineShadow,
                       p.scratch.outlineShadow);
  return true;
}

bool PaintOutlineShadow(const EffectPass& p) {
  return ApplyOutlineShadow(p.rows, p.width, p.height, p.singleChannel, BlurOn(p.settings), p.outlineShadow,
                     p.scratch.outlineShadow);
}

// --- blur and soft focus.

bool BlurChanges(const OutputSettings& s, bool) { return s.blur > kBlurNone && s.blur < kBlurModeCount; }

std::uint64_t BlurNewBytes(const EffectScratch& kept, std::uint32_t width, std::uint32_t, bool singleChannel,
                          const OutputSettings& s) {
  return BlurScratchBytes(kept.blurRows, width, singleChannel, s.blur);
}

bool RunBlur(const EffectPass& p) {
  return ApplyBlur(p.rows, p.width, p.height, p.singleChannel, p.settings.blur, p.scratch.blurRows);
}

// --- vignette: an unknown shape draws nothing.

bool VignetteChanges(const OutputSettings& s, bool) {
  return s.vignetteOn && s.vignetteShape >= kShapeFrame && s.vignetteShape < kVignetteShapeCount;
}

// A new mask plane, unless the kept mask was made for this size, shape and thickness.
std::uint64_t VignetteNewBytes(const EffectScratch& kept, std::uint32_t width, std::uint32_t height, bool,
                              const OutputSettings& s) {
  const bool fits = kept.vignetteMask.Matches(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                              s.vignetteShape, s.vignetteThickness);
  return fits ? 0 : ImageRowsBytes(width, height, 1);
}

bool RunVignette(const EffectPass& p) {
  const OutputSettings& s = p.settings;
  return ApplyVignette(p.rows, p.width, p.height, p.singleChannel, s.vignetteRgb, s.vignetteShape, s.vignetteThickness,
                p.scratch.vignetteMask);
}

using S = OutputSettings;

}  // namespace

const EffectDescription kEffects[kEffectCount] = {
    {{Differs<&S::colorMode>, Differs<&S::monoColor>},
     ColorModeChanges,
     NoNewBytes,
     {{ChainStep::kColorMode, RunColorMode}}},
    {{Differs<&S::contrast>}, ContrastChanges, NoNewBytes, {{ChainStep::kContrast, RunContrast}}},
    {{Differs<&S::specialEffect>, Differs<&S::outlineShadow>, Differs<&S::blur>},
     OutlineShadowChanges,
     OutlineShadowNewBytes,
     {{ChainStep::kOutlinePlanes, MakeOutlineShadowPlanes}, {ChainStep::kOutlinePaint, PaintOutlineShadow}}},
    {{Differs<&S::blur>}, BlurChanges, BlurNewBytes, {{ChainStep::kBlur, RunBlur}}},
    {{Differs<&S::vignetteOn>, Differs<&S::vignetteRgb>, Differs<&S::vignetteShape>, Differs<&S::vignetteThickness>},
     VignetteChanges,
     VignetteNewBytes,
     {{ChainStep::kVignette, RunVignette}}},
};

}  // namespace korvane
