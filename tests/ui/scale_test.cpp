// The main window at the screen's scale (the suite runs at 96, 144 and 192
// dots per inch) and on a move to a monitor of another scale.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resource_ids.h"
#include "ui/text_fit.h"
#include "ui/ui_fixture.h"
#include "win32/scoped_win.h"

namespace korvane::testing {
namespace {

class ScaleTest : public MainWindowTest {
 protected:
  // The client area as painted, top row first, 0x00RRGGBB per pixel.
  std::vector<std::uint32_t> ClientPixels(int side) {
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    const WindowDC dc(window_);
    const MemoryDC memory(dc.get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
      const SelectionGuard selected(memory.get(), bitmap.get());
      BitBlt(memory.get(), 0, 0, side, side, dc.get(), 0, 0, SRCCOPY);
    }
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(p, p + static_cast<std::size_t>(side) * side);
    for (std::uint32_t& px : pixels) px &= 0xFFFFFF;
    return pixels;
  }
};

// Repeated pixels (an enlargement by 2 or more) leave every pixel equal to
// a neighbour on its row; the photo resampled smoothly has many pixels that
// differ from both. The picture reaches the client area's far edges.
TEST_F(ScaleTest, PreviewIsResampledSmoothlyToFillTheClientArea) {
  ASSERT_NE(Open(), nullptr);
  const int side = MulDiv(440, ScreenDpi(), 96);
  ASSERT_EQ(ClientSize().cx, side);
  const std::vector<std::uint32_t> pixels = ClientPixels(side);
  std::size_t apart = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 1; x + 1 < side; ++x) {
      const std::uint32_t* p = &pixels[static_cast<std::size_t>(y) * side + x];
      apart += p[0] != p[-1] && p[0] != p[1];
    }
  EXPECT_GT(apart, static_cast<std::size_t>(side) * side / 10) << "of " << side * side;
  const std::uint32_t background = GetSysColor(COLOR_WINDOW);
  const std::uint32_t window = (background & 0xFF) << 16 | (background & 0xFF00) | (background >> 16 & 0xFF);
  int edge = 0;
  for (int i = 0; i < side; ++i) edge += pixels[i * side + side - 1] != window && pixels[(side - 1) * side + i] != window;
  EXPECT_GT(edge, side / 2);
}

// A move to a monitor of another scale: the window takes the suggested
// place and fits its client area to the new scale, and back again.
TEST_F(ScaleTest, ANewMonitorScaleRelaysTheWindowOutAtTheSuggestedPlace) {
  ASSERT_NE(Open(), nullptr);
  const int dpi = ScreenDpi();
  for (bool compact : {false, true}) {
    Command(compact ? IDM_VIEW_COMPACT : IDM_VIEW_LARGE);
    for (int next : {dpi * 5 / 4, dpi}) {
      RECT suggested = {100, 80, 100 + 300, 80 + 200};
      SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
      const int side = MulDiv(compact ? 220 : 440, next, 96);
      EXPECT_EQ(ClientSize().cx, side) << next;
      EXPECT_EQ(ClientSize().cy, side) << next;
      RECT placed{};
      GetWindowRect(window_, &placed);
      EXPECT_EQ(placed.left, 100);
      EXPECT_EQ(placed.top, 80);
    }
  }
}

}  // namespace
}  // namespace korvane::testing
