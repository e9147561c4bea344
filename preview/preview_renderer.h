// The live preview's renderings of the sample picture, apart from the window
// that shows them: the sample's untouched pixels and their grey levels, the
// rendered picture, the effect chain with the scratch it keeps between
// renderings, and when to render again. Every buffer has the bitmap's byte
// layout (bottom row first; blue, green, red, or one grey byte; no filler at
// row ends).
#pragma once

#include <cstdint>
#include <memory>

#include "effects/effect_chain.h"
#include "settings/output_settings.h"

namespace korvane {

class PreviewRenderer {
 public:
  // A new sample: every buffer goes, and the next Render runs whatever the
  // options; until then `current` counts as rendered.
  void Restart(const OutputSettings& current);

  // Where the untouched sample (width x height) is to be copied, once, before
  // the first rendering: nullptr when it is held already or its buffer cannot
  // be had. SampleCopied then says whether the copy is whole.
  std::uint8_t* SampleToCopy(int width, int height);
  void SampleCopied(bool whole);

  // True when a rendering was left out, or `current` differs from the
  // options last rendered in anything the picture shows
  // (PreviewSettingsChanged).
  bool MustRender(const OutputSettings& current) const;

  // Renders `current` when MustRender: the picture, three bytes a pixel, or
  // nullptr when nothing was rendered. A rendering left out for want of
  // memory stays due, so that the picture never stays behind the options.
  const std::uint8_t* Render(const OutputSettings& current, std::uint32_t randomSeed);

  // Frees the buffers and everything the chain holds.
  void FreeBuffers();

 private:
  using Buffer = std::unique_ptr<std::uint8_t[]>;

  int width_ = 0;
  int height_ = 0;
  Buffer sample_;      // the untouched sample
  Buffer sampleGray_;  // its grey levels, made from it, never from a rendering
  Buffer grayWork_;    // a rendering in the grayscale mode
  Buffer picture_;     // every rendering, handed to the window
  OutputSettings lastRendered_;
  bool pending_ = true;
  EffectChain chain_;  // the preview's own: a batch never holds it up
};

// For the UI suite: the preview's buffer allocations fail as if memory were
// short.
void SetPreviewAllocationsFail(bool fail);
bool PreviewAllocationsFail();

}  // namespace korvane
