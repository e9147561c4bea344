// The effects between decoding and encoding, run in place in their fixed
// order. The converter's workers and the preview each own one chain, with the
// scratch it keeps from one picture to the next, so that none ever waits for
// another's.
#pragma once

#include <cstdint>

#include "effects/blur.h"
#include "effects/outline_shadow_workspace.h"
#include "effects/vignette.h"
#include "settings/output_settings.h"

namespace korvane {

// What a chain holds between its calls.
struct EffectScratch {
  OutlineShadowWorkspace outlineShadow;  // one picture's planes, shared by the effect's two stages
  BlurScratchRows blurRows;              // one picture's
  VignetteMask vignetteMask;             // kept for the next picture of the same size, shape and thickness
};

class EffectChain {
 public:
  EffectChain() = default;
  EffectChain(EffectChain&&) = default;
  EffectChain& operator=(EffectChain&&) = default;
  EffectChain(const EffectChain&) = delete;
  EffectChain& operator=(const EffectChain&) = delete;

  // Runs every effect `settings` turns on, in their order, in place on `rows`
  // (width x height, 1 or 3 bytes a pixel). `seed` starts the random colours
  // (the same seed, the same picture). False when an effect could not have
  // its scratch: the chain stops there, and the picture, part-way through,
  // must not be used as the effects' result.
  bool Run(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
           const OutputSettings& settings, std::uint32_t seed);
  // The bytes Run would newly allocate for such a picture, beyond what the
  // chain keeps now (a kept vignette mask that fits counts nothing).
  std::uint64_t ScratchBytes(std::uint32_t width, std::uint32_t height, bool singleChannel,
                             const OutputSettings& settings) const;
  // Frees what only one picture uses (outline planes, blur rows); the kept
  // mask stays.
  void ReleasePictureScratch();
  // Frees everything, the kept vignette mask too.
  void ReleaseKept();

 private:
  EffectScratch scratch_;
};

// False when the chain would leave every pixel as it is (no effect on, only
// a colour mode that a grey picture does not take, or values no effect
// knows): the converter then needs no whole picture at once.
bool EffectChainChangesPicture(const OutputSettings& settings, bool singleChannel);

// True when an option that some effect reads differs between `a` and `b`,
// whether or not that effect is on; outline and shadow counts field by
// field, its random colours too.
bool EffectOptionsDiffer(const OutputSettings& a, const OutputSettings& b);

}  // namespace korvane
