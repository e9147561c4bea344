// The live preview's pass over the sample picture: the converter's effect
// chain, then the rotation, on one bottom-up buffer in the bitmap's byte
// layout (bottom row first; blue, green, red, or one grey byte).
#pragma once

#include <cstdint>

#include "effects/effect_chain.h"
#include "settings/output_settings.h"

namespace korvane {

// True when an option that changes the preview picture differs between
// `current` and `lastRendered`: one that an effect reads (EffectOptionsDiffer),
// or the turn. Scale, quality and the view mode never do.
bool PreviewSettingsChanged(const OutputSettings& current, const OutputSettings& lastRendered);

// Fills `target` with `source` (width x height, bottom row first) run
// through the effects and the rotation of `settings`, in the order the
// converter uses. The grayscale colour mode takes one grey byte a pixel,
// every other mode three bytes (B, G, R) with no filler at row ends. A
// quarter turn needs a square picture: on any other it is left out.
// `chain` is the caller's, kept from one call to the next; `randomSeed`
// starts the random colours, as for the converter's chain. False when the
// effects could not all have their memory: `target` is then no preview.
bool FilterPreviewBits(int height, const std::uint8_t* source, std::uint8_t* target, int width,
                       const OutputSettings& settings, EffectChain& chain, std::uint32_t randomSeed);

}  // namespace korvane
