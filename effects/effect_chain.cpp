/*
 * Runs the effects in kEffects on one picture in place. Run copies the outline and shadow settings
 * and fills in this picture's random colours, then asks each effect once whether it is on. It then
 * walks the ChainStep values in order and, at each step, runs the stages of the effects that are
 * on in table order. ScratchBytes sums the same effects' new bytes, and the Release methods free
 * the chain's scratch, the vignette mask only in ReleaseKept.
 */
#include "effects/effect_chain.h"

#include "effects/effect_descriptions.h"
#include "effects/outline_shadow.h"

namespace korvane {

bool EffectChain::Run(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
                      const OutputSettings& settings, std::uint32_t seed) {
  if (width == 0 || height == 0) return true;
  // This picture's random colours; the settings stay as they were handed in.
  OutlineShadowSettings drawn = settings.outlineShadow;
  PickRandomColors(drawn, seed);
  const EffectPass pass{rows, width, height, singleChannel, settings, drawn, scratch_};
  bool on[kEffectCount];
  for (int e = 0; e < kEffectCount; ++e) on[e] = kEffects[e].changesPicture(settings, singleChannel);
  // Each stage at its step: outline and shadow runs on both sides of the blur.
  for (int step = 0; step < static_cast<int>(ChainStep::kCount); ++step)
    for (int e = 0; e < kEffectCount; ++e) {
      if (!on[e]) continue;
      // A null run marks a one-stage effect's unused second slot. The first run that returns false
      // ends Run with the picture part-way done.
      for (const EffectStage& stage : kEffects[e].stages)
        if (stage.run != nullptr && static_cast<int>(stage.step) == step && !stage.run(pass)) return false;
    }
  return true;
}

std::uint64_t EffectChain::ScratchBytes(std::uint32_t width, std::uint32_t height, bool singleChannel,
                                        const OutputSettings& settings) const {
  std::uint64_t bytes = 0;
  // Only the effects Run would turn on are counted, using the same test.
  for (const EffectDescription& e : kEffects)
    if (e.changesPicture(settings, singleChannel))
      bytes = AddBytes(bytes, e.scratchBytes(scratch_, width, height, singleChannel, settings));
  return bytes;
}

void EffectChain::ReleasePictureScratch() {
  scratch_.outlineShadow.Free();
  scratch_.blurRows.Free();
}

void EffectChain::ReleaseKept() {
  ReleasePictureScratch();
  scratch_.vignetteMask.Free();
}

bool EffectChainChangesPicture(const OutputSettings& settings, bool singleChannel) {
  for (const EffectDescription& e : kEffects)
    if (e.changesPicture(settings, singleChannel)) return true;
  return false;
}

bool EffectOptionsDiffer(const OutputSettings& a, const OutputSettings& b) {
  for (const EffectDescription& e : kEffects)
    for (OptionDiffers differs : e.reads)
      if (differs != nullptr && differs(a, b)) return true;
  return false;
}

}  // namespace korvane
