/*
 * Holds the preview's buffers and decides when to render again. The caller runs Restart for a new
 * sample, fills the buffer that SampleToCopy hands out, reports through SampleCopied, then calls
 * Render. Render makes grey levels from sample_ when needed and runs FilterPreviewBits. Any
 * missing buffer or incomplete effect pass leaves pending_ set, so the next Render retries.
 */
#include "preview/preview_renderer.h"

#include <cstddef>
#include <new>

#include "effects/gray_level.h"
#include "preview/preview_filter.h"

namespace korvane {
namespace {

bool allocationsFail = false;

bool AllocateIfAbsent(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t bytes) {
  // A buffer already held is kept as it is. While allocationsFail is set, no new one is made.
  if (!buffer && !allocationsFail) buffer.reset(new (std::nothrow) std::uint8_t[bytes]);
  return buffer != nullptr;
}

}  // namespace

void PreviewRenderer::Restart(const OutputSettings& current) {
  FreeBuffers();
  lastRendered_.CopyOptions(current);
  pending_ = true;
}

std::uint8_t* PreviewRenderer::SampleToCopy(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Every buffer's size follows from the sides, so a new size frees them all.
  if (width != width_ || height != height_) {
    FreeBuffers();
    width_ = width;
    height_ = height;
  }
  // A sample already held is never overwritten; nullptr tells the caller to skip the copy.
  if (sample_) return nullptr;
  AllocateIfAbsent(sample_, static_cast<std::size_t>(width) * height * 3);
  return sample_.get();
}

void PreviewRenderer::SampleCopied(bool whole) {
  // A partial copy is dropped, so SampleToCopy hands out a fresh buffer next time.
  if (!whole) sample_.reset();
}

bool PreviewRenderer::MustRender(const OutputSettings& current) const {
  return pending_ || PreviewSettingsChanged(current, lastRendered_);
}

const std::uint8_t* PreviewRenderer::Render(const OutputSettings& current, std::uint32_t randomSeed) {
  if (!MustRender(current)) return nullptr;
  lastRendered_.CopyOptions(current);
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  const bool gray = current.colorMode == kColorGrayscale;
  if (gray && sample_ && !sampleGray_ && AllocateIfAbsent(sampleGray_, pixels)) {
    const std::uint8_t* bgr = sample_.get();
    // The bytes are passed in the reverse of their stored blue, green, red order.
    for (std::size_t i = 0; i < pixels; ++i, bgr += 3) sampleGray_[i] = GrayLevel(bgr[2], bgr[1], bgr[0]);
  }
  const bool ready = sample_ && AllocateIfAbsent(picture_, pixels * 3) &&
                     (!gray || (sampleGray_ && AllocateIfAbsent(grayWork_, pixels)));
  pending_ = !ready;
  if (!ready) return nullptr;
  // Effects that could not all have their memory leave the rendering due, as a buffer does.
  if (gray) {
    pending_ = !FilterPreviewBits(height_, sampleGray_.get(), grayWork_.get(), width_, current, chain_, randomSeed);
    std::uint8_t* out = picture_.get();
    if (!pending_)
      for (std::size_t i = 0; i < pixels; ++i, out += 3) out[0] = out[1] = out[2] = grayWork_[i];
  } else {
    pending_ = !FilterPreviewBits(height_, sample_.get(), picture_.get(), width_, current, chain_, randomSeed);
  }
  return pending_ ? nullptr : picture_.get();
}

void PreviewRenderer::FreeBuffers() {
  sample_.reset();
  sampleGray_.reset();
  grayWork_.reset();
  picture_.reset();
  chain_.ReleaseKept();
}

void SetPreviewAllocationsFail(bool fail) { allocationsFail = fail; }

bool PreviewAllocationsFail() { return allocationsFail; }

}  // namespace korvane
