// The chain's effects, each described once: the options it reads, whether
// given options make it change a picture, what it would allocate for one,
// and where its stages run in the chain's order. Whether anything changes a
// picture, whether the preview must render again and how much memory a
// conversion needs all come from this one table.
#pragma once

#include <cstdint>

#include "effects/effect_chain.h"
#include "settings/output_settings.h"

namespace korvane {

// One picture on its way through the chain.
struct EffectPass {
  std::uint8_t* const* rows;
  std::uint32_t width;
  std::uint32_t height;
  bool singleChannel;
  const OutputSettings& settings;
  const OutlineShadowSettings& outlineShadow;  // the settings' own, with this picture's random colours
  EffectScratch& scratch;
};

// The chain's order. Outline and shadow makes its layers' grey planes from
// the picture before the blur and paints after it.
enum class ChainStep { kColorMode, kContrast, kOutlinePlanes, kBlur, kOutlinePaint, kVignette, kCount };

struct EffectStage {
  ChainStep step;
  // False when the stage could not have its scratch and left the effect out.
  bool (*run)(const EffectPass& pass);
};

// True when one option differs between two records.
using OptionDiffers = bool (*)(const OutputSettings& a, const OutputSettings& b);

struct EffectDescription {
  OptionDiffers reads[4];  // the options it reads; nullptr after the last
  // False when these options leave every picture as it is.
  bool (*changesPicture)(const OutputSettings& settings, bool singleChannel);
  // What it would newly take from the picture budget for such a picture,
  // beyond what `kept` holds; asked only when it changes the picture.
  std::uint64_t (*scratchBytes)(const EffectScratch& kept, std::uint32_t width, std::uint32_t height,
                                bool singleChannel, const OutputSettings& settings);
  EffectStage stages[2];  // a one-stage effect's second has no run
};

constexpr int kEffectCount = 5;
extern const EffectDescription kEffects[kEffectCount];

}  // namespace korvane
