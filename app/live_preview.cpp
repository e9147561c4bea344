#include "app/live_preview.h"

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "app/window_placement.h"
#include "preview/preview_renderer.h"
#include "resource_ids.h"

namespace korvane {
namespace {

// One per process.
struct LivePreview {
  UniqueBitmap sampleBitmap;  // after each rendering it holds the rendered pixels
  PreviewRenderer renderer;
};

LivePreview preview;
// The sample's side: the compact view at 100 % shows it pixel for pixel.
constexpr int kSampleSide = 220;
int renderCount = 0;

// The 24-bit bottom-up form in which the pixels go to and from the bitmap.
BITMAPINFO Format24(const BITMAP& bitmap) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = bitmap.bmHeight;
  format.bmiHeader.biPlanes = bitmap.bmPlanes;
  format.bmiHeader.biBitCount = 24;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

// The bytes of the bitmap in `format`, filler at row ends included.
std::size_t ImageBytes(HDC dc, HBITMAP bitmap, const BITMAPINFO& format) {
  BITMAPINFO query = format;
  const int height = format.bmiHeader.biHeight;
  if (GetDIBits(dc, bitmap, 0, height, nullptr, &query, DIB_RGB_COLORS) != 0 && query.bmiHeader.biSizeImage != 0)
    return query.bmiHeader.biSizeImage;
  const std::size_t stride = (static_cast<std::size_t>(format.bmiHeader.biWidth) * 3 + 3) & ~std::size_t(3);
  return stride * height;
}

// Renders the current options into the bitmap when the picture does not
// show them. The bitmap is not selected into any device context here, as
// the DIB calls require.
void RenderIfNeeded(HDC dc, HBITMAP bitmap, BITMAPINFO& format, int width, int height) {
  PreviewRenderer& r = preview.renderer;
  // The untouched sample is copied before the first rendering replaces it.
  if (std::uint8_t* sample = r.SampleToCopy(width, height))
    r.SampleCopied(GetDIBits(dc, bitmap, 0, height, sample, &format, DIB_RGB_COLORS) == height);
  const std::uint8_t* picture = r.Render(appState.currentSettings, GetTickCount());
  if (picture == nullptr) return;
  SetDIBits(dc, bitmap, 0, height, picture, &format, DIB_RGB_COLORS);
  ++renderCount;
}

}  // namespace

void LoadPreviewBitmap() {
  // A section keeps the sample's own 24-bit colours whatever the display.
  preview.sampleBitmap.reset(static_cast<HBITMAP>(LoadImageW(appState.hostInstance, MAKEINTRESOURCEW(IDB_SAMPLE),
                                                             IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  preview.renderer.Restart(appState.currentSettings);
}

void DrawPreview(HDC dc) {
  const HBITMAP bitmap = preview.sampleBitmap.get();
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return;
  const int width = info.bmWidth, height = info.bmHeight;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO format = Format24(info);
  // Rows that need filler bytes cannot be the chain's rows: such a bitmap
  // is drawn as it is.
  if (ImageBytes(dc, bitmap, format) == static_cast<std::size_t>(width) * height * 3)
    RenderIfNeeded(dc, bitmap, format, width, height);

  const MemoryDC memory(dc);
  const SelectionGuard selected(memory.get(), bitmap);
  const int side = PictureSide();
  const int shownWidth = MulDiv(width, side, kSampleSide), shownHeight = MulDiv(height, side, kSampleSide);
  if (shownWidth == width && shownHeight == height) {
    BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    return;
  }
  // Any other size, the doubled large view and every scale above 100 %
  // included, is resampled smoothly rather than by repeating pixels.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin{};
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  StretchBlt(dc, 0, 0, shownWidth, shownHeight, memory.get(), 0, 0, width, height, SRCCOPY);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
}

void DeletePreviewBitmap() { preview.sampleBitmap.reset(); }

void FreePreviewBuffers() { preview.renderer.FreeBuffers(); }

bool PreviewOutdated() { return preview.renderer.MustRender(appState.currentSettings); }

int PreviewRenderCount() { return renderCount; }

}  // namespace korvane
