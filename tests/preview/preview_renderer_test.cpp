// The live preview's renderings apart from the window: when it renders, what
// it hands back, and a rendering left out for want of memory.
#include "preview/preview_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/gray_level.h"
#include "preview/preview_filter.h"
#include "support/image_budget.h"
#include "support/preview_allocations.h"

namespace korvane {
namespace {

constexpr int kWidth = 23, kHeight = 17;
using Pixels = std::vector<std::uint8_t>;

// The sample as the bitmap holds it: bottom row first, B, G, R.
Pixels Sample() {
  Pixels bgr(kWidth * kHeight * 3);
  for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + i / 69 * 11);
  return bgr;
}

// What the picture must show for `s`, by the preview's pass alone.
Pixels Expected(const Pixels& sample, const OutputSettings& s, std::uint32_t seed) {
  EffectChain fresh;
  const std::size_t pixels = kWidth * kHeight;
  Pixels out(pixels * 3);
  if (s.colorMode != kColorGrayscale) {
    FilterPreviewBits(kHeight, sample.data(), out.data(), kWidth, s, fresh, seed);
    return out;
  }
  Pixels gray(pixels), grayOut(pixels);
  for (std::size_t i = 0; i < pixels; ++i) gray[i] = GrayLevel(sample[3 * i + 2], sample[3 * i + 1], sample[3 * i]);
  FilterPreviewBits(kHeight, gray.data(), grayOut.data(), kWidth, s, fresh, seed);
  for (std::size_t i = 0; i < pixels; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grayOut[i];
  return out;
}

bool Shows(const std::uint8_t* picture, const Pixels& want) {
  return picture != nullptr && std::memcmp(picture, want.data(), want.size()) == 0;
}

void CopySample(PreviewRenderer& r, const Pixels& sample) {
  std::uint8_t* to = r.SampleToCopy(kWidth, kHeight);
  ASSERT_NE(to, nullptr);
  std::memcpy(to, sample.data(), sample.size());
  r.SampleCopied(true);
}

TEST(PreviewRenderer, RendersOnlyWhenThePictureWouldChange) {
  const Pixels sample = Sample();
  OutputSettings s;
  PreviewRenderer r;
  r.Restart(s);
  CopySample(r, sample);
  EXPECT_EQ(r.SampleToCopy(kWidth, kHeight), nullptr);  // copied once, before the first rendering
  EXPECT_TRUE(Shows(r.Render(s, 1), sample));           // due after a restart, the options unchanged
  EXPECT_EQ(r.Render(s, 2), nullptr);

  s.scale = 3;
  s.quality = 9;
  s.compactView = 1;
  EXPECT_FALSE(r.MustRender(s));
  EXPECT_EQ(r.Render(s, 3), nullptr);

  s.contrast = kContrastLevel2;
  s.specialEffect = kEffectOutlineShadow;
  s.outlineShadow.background = kFillRandomPale;  // the seed shows
  EXPECT_TRUE(r.MustRender(s));
  EXPECT_TRUE(Shows(r.Render(s, 4), Expected(sample, s, 4)));
  s.colorMode = kColorGrayscale;
  s.rotation = kRotate180;
  EXPECT_TRUE(Shows(r.Render(s, 5), Expected(sample, s, 5)));
  EXPECT_EQ(r.Render(s, 6), nullptr);
}

TEST(PreviewRenderer, ARenderingLeftOutForWantOfMemoryStaysDue) {
  const Pixels sample = Sample();
  OutputSettings s;
  s.colorMode = kColorNegative;
  PreviewRenderer r;
  r.Restart(OutputSettings{});
  {
    const testing::ScopedPreviewAllocationsFail shortOfMemory(true);
    EXPECT_EQ(r.SampleToCopy(kWidth, kHeight), nullptr);
    EXPECT_EQ(r.Render(s, 1), nullptr);
  }
  EXPECT_TRUE(r.MustRender(s));  // no option changed since
  CopySample(r, sample);
  {
    const testing::ScopedPreviewAllocationsFail shortOfMemory(true);
    EXPECT_EQ(r.Render(s, 1), nullptr);  // the picture buffer cannot be had
  }
  EXPECT_TRUE(Shows(r.Render(s, 1), Expected(sample, s, 1)));
  // An effect without its memory (the vignette's mask) leaves it due too.
  s.vignetteOn = 1;
  {
    const testing::ScopedImageBudget full(ImageBytesInUse());
    EXPECT_EQ(r.Render(s, 1), nullptr);
  }
  EXPECT_TRUE(r.MustRender(s));
  EXPECT_TRUE(Shows(r.Render(s, 1), Expected(sample, s, 1)));
  // A copy that failed is dropped and asked for again.
  r.Restart(s);
  ASSERT_NE(r.SampleToCopy(kWidth, kHeight), nullptr);
  r.SampleCopied(false);
  EXPECT_EQ(r.Render(s, 1), nullptr);
  CopySample(r, sample);
  EXPECT_TRUE(Shows(r.Render(s, 1), Expected(sample, s, 1)));
}

}  // namespace
}  // namespace korvane
