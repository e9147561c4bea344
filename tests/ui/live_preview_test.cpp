// The window's picture after option commands and a paint, read back from the
// screen, equals the core's preview pass over the sample bitmap's own pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "app/live_preview.h"
#include "effects/gray_level.h"
#include "preview/preview_filter.h"
#include "resource_ids.h"
#include "support/preview_allocations.h"
#include "ui/ui_fixture.h"
#include "win32/scoped_win.h"

namespace korvane::testing {
namespace {

constexpr int kSide = 220;
using Pixels = std::vector<std::uint8_t>;  // bottom row first, B, G, R, no filler

BITMAPINFO Format24(int side) {
  BITMAPINFO f{};
  f.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  f.bmiHeader.biWidth = side;
  f.bmiHeader.biHeight = side;
  f.bmiHeader.biPlanes = 1;
  f.bmiHeader.biBitCount = 24;
  f.bmiHeader.biCompression = BI_RGB;
  return f;
}

// Bitmap 145 as the resources hold it.
Pixels SamplePixels() {
  const UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SAMPLE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  Pixels bits(kSide * kSide * 3);
  BITMAPINFO f = Format24(kSide);
  const WindowDC screen(nullptr);
  EXPECT_EQ(GetDIBits(screen.get(), bitmap.get(), 0, kSide, bits.data(), &f, DIB_RGB_COLORS), kSide);
  return bits;
}

// The picture the preview must show for `s`, by the core alone.
Pixels Expected(const OutputSettings& s) {
  static EffectChain chain;
  const Pixels sample = SamplePixels();
  Pixels out(sample.size());
  if (s.colorMode != kColorGrayscale) {
    FilterPreviewBits(kSide, sample.data(), out.data(), kSide, s, chain, 5);
    return out;
  }
  Pixels gray(kSide * kSide), grayOut(kSide * kSide);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = GrayLevel(sample[3 * i + 2], sample[3 * i + 1], sample[3 * i]);
  FilterPreviewBits(kSide, gray.data(), grayOut.data(), kSide, s, chain, 5);
  for (std::size_t i = 0; i < gray.size(); ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grayOut[i];
  return out;
}

// The large view (2 side x 2 side) brought back to side x side, each 2 x 2
// block averaged.
Pixels Halved(const Pixels& p, int side) {
  Pixels out;
  const auto at = [&](int x, int y, int c) { return p[(static_cast<std::size_t>(y) * 2 * side + x) * 3 + c]; };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c)
        out.push_back(static_cast<std::uint8_t>(
            (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) / 4));
  return out;
}

// The mean difference of two pictures of the same size, per sample.
double MeanDifference(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(a[i] - b[i]);
  return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

class LivePreviewTest : public MainWindowTest {
 protected:
  void Paint() { RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  // The top-left side x side pixels of the client area, as on the screen.
  Pixels Screen(int side) const {
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(window_);
    const WindowDC dc(window_);
    const MemoryDC memory(dc.get());
    const UniqueBitmap bitmap(CreateCompatibleBitmap(dc.get(), side, side));
    {
      const SelectionGuard selected(memory.get(), bitmap.get());
      BitBlt(memory.get(), 0, 0, side, side, dc.get(), 0, 0, SRCCOPY);
    }
    Pixels bits(static_cast<std::size_t>(side) * side * 3);
    BITMAPINFO f = Format24(side);
    GetDIBits(memory.get(), bitmap.get(), 0, side, bits.data(), &f, DIB_RGB_COLORS);
    return bits;
  }
};

TEST_F(LivePreviewTest, OptionCommandsShowTheConvertersPicture) {
  ASSERT_NE(Open(), nullptr);
  Command(IDM_VIEW_COMPACT);
  const std::initializer_list<UINT> cases[] = {
      {},  // the initial options: the sample as it is
      {IDM_COLOR_VIVID2, IDM_CONTRAST_AUTO, IDM_BLUR_SOFT_FOCUS, IDM_VIGNETTE_BLACK, IDM_SHAPE_OUTER, IDM_ROTATE_CW},
      {IDM_COLOR_GRAYSCALE, IDM_CONTRAST_LEVEL3, IDM_BLUR_STRONG, IDM_EFFECT_OUTLINE_SHADOW, IDM_VIGNETTE_WHITE,
       IDM_THICKNESS_THICK, IDM_FLIP_HORIZONTAL},
      {IDM_COLOR_SEPIA2, IDM_EFFECT_OUTLINE_SHADOW, IDM_BLUR_MEDIUM, IDM_SHAPE_INNER, IDM_VIGNETTE_WHITE,
       IDM_ROTATE_180},
      {IDM_COLOR_NEGATIVE, IDM_CONTRAST_LEVEL6, IDM_ROTATE_CCW},
      {IDM_COLOR_FADE3, IDM_FLIP_VERTICAL},
  };
  int n = 0;
  for (const auto& commands : cases) {
    Command(IDM_RESET_OPTIONS);
    for (UINT id : commands) Command(id);
    Paint();
    EXPECT_TRUE(Screen(kSide) == Expected(appState.currentSettings)) << "case " << n;
    ++n;
  }
  SaveScreenshot("preview-fade3-flipped");
}

TEST_F(LivePreviewTest, ScaleQualityViewAndRepaintsNeverRenderAgain) {
  ASSERT_NE(Open(), nullptr);
  Command(IDM_VIEW_COMPACT);
  Command(IDM_COLOR_SEPIA1);
  Command(IDM_EFFECT_OUTLINE_SHADOW);
  Command(IDM_ROTATE_CW);
  Paint();
  const int renders = PreviewRenderCount();
  const Pixels picture = Screen(kSide);
  ASSERT_TRUE(picture == Expected(appState.currentSettings));
  for (UINT id : {IDM_SCALE_8, IDM_SCALE_1, IDM_QUALITY_10, IDM_QUALITY_60}) {
    Command(id);
    Paint();
    EXPECT_TRUE(Screen(kSide) == picture) << id;
  }
  EXPECT_EQ(PreviewRenderCount(), renders);
  Command(IDM_VIEW_LARGE);
  Paint();
  // The same picture, resampled smoothly: not equal to it, but much closer
  // to it than to the sample it was rendered from.
  const Pixels large = Halved(Screen(2 * kSide), kSide);
  EXPECT_LT(MeanDifference(large, picture), MeanDifference(large, SamplePixels()) / 3)
      << MeanDifference(large, picture) << " " << MeanDifference(large, SamplePixels());
  Command(IDM_VIEW_COMPACT);
  Paint();
  EXPECT_TRUE(Screen(kSide) == picture);
  EXPECT_EQ(PreviewRenderCount(), renders);
  // An option that the picture may show (here only through the random
  // colours drawn anew) renders again, though its mode is not chosen.
  appState.currentSettings.monoColor ^= 0x0000FF;
  Paint();
  EXPECT_EQ(PreviewRenderCount(), renders + 1);
}

TEST_F(LivePreviewTest, ARenderingLeftOutForWantOfMemoryRunsAtTheNextPaint) {
  std::optional<ScopedPreviewAllocationsFail> shortOfMemory(std::in_place, true);
  ASSERT_NE(Open(), nullptr);
  Command(IDM_VIEW_COMPACT);
  Command(IDM_COLOR_NEGATIVE);
  const int renders = PreviewRenderCount();
  Paint();
  EXPECT_EQ(PreviewRenderCount(), renders);
  EXPECT_TRUE(Screen(kSide) == SamplePixels());  // drawn unprocessed
  shortOfMemory.reset();
  Paint();  // no option changed since
  EXPECT_EQ(PreviewRenderCount(), renders + 1);
  EXPECT_TRUE(Screen(kSide) == Expected(appState.currentSettings));
}

}  // namespace
}  // namespace korvane::testing
