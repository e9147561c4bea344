// The effects between decoding and encoding, run in place in their fixed
// order. The converter and the preview both call this one chain.
#pragma once

#include <cstdint>

#include "effects/outline_shadow_workspace.h"
#include "effects/vignette.h"
#include "settings/output_settings.h"

namespace korvane {

// Runs the chain on `rows` (width x height, 1 or 3 bytes a pixel). `settings`
// is the caller's own copy: the chain may draw new random colours into it.
// `workspace` holds the outline-and-shadow planes between its two stages;
// `vignetteMask` is the caller's own mask, kept for its next picture;
// `randomSeed` starts the random colours (the same seed, the same picture).
void ApplyEffectChain(std::uint8_t* const* rows, int width, int height, bool singleChannel,
                      OutputSettings& settings, OutlineShadowWorkspace& workspace,
                      VignetteMask& vignetteMask, std::uint32_t randomSeed);

// False when the chain would leave every pixel as it is (no effect on, or
// only a colour mode that a grey picture does not take): the converter then
// needs no whole picture at once. A value the chain does not know counts as
// an effect.
bool EffectChainChangesPicture(const OutputSettings& settings, bool singleChannel);

}  // namespace korvane
