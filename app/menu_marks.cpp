/*
 * Keeps the main menu's check marks, enabled states and colour swatches in line with
 * appState.currentSettings. RefreshAllMenuMarks marks one item per group through MarkGroup,
 * falling back to the group's fallback item when a value is out of range, and MarkVignette greys
 * shape and thickness while the vignette is off. RefreshSwatches reads the swatch template from
 * the resources, recolours its first palette entry for the vignette and mono colours, scales it to
 * the window's dots per inch, and attaches each bitmap as its item's check mark. The bitmaps are
 * held in appState so they live as long as the menu shows them.
 */
#include "app/menu_marks.h"

#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "app/option_menu.h"

namespace korvane {
namespace {

constexpr int kSwatchSide = 16;  // the template's, at 100 %

HMENU MainMenu() { return GetMenu(appState.mainWindow); }

void MarkGroup(const MenuGroup& group, int value, bool enable) {
  HMENU menu = MainMenu();
  for (int v = 0; v < group.count; ++v) {
    // Every item is unchecked first so that exactly one ends up checked; with enable false, the
    // items' enabled states are left as they are.
    CheckMenuItem(menu, group.items[v], MF_BYCOMMAND | MF_UNCHECKED);
    if (enable) EnableMenuItem(menu, group.items[v], MF_BYCOMMAND | MF_ENABLED);
  }
  // A value out of range, e.g. -1 or group.count, marks the group's fallback item.
  const int marked = value >= 0 && value < group.count ? value : group.fallback;
  CheckMenuItem(menu, group.items[marked], MF_BYCOMMAND | MF_CHECKED);
}

// A swatch: the 16 x 16 template with palette entry 0 set to `color`, at
// the window's scale.
UniqueBitmap MakeSwatch(const std::vector<unsigned char>& templateBits, ColorRef color) {
  // A copy, so the same template serves both swatches.
  std::vector<unsigned char> bits = templateBits;
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bits.data());
  // The palette follows the header directly, biSize bytes in.
  auto* palette = reinterpret_cast<RGBQUAD*>(bits.data() + info->biSize);
  palette[0].rgbRed = GetRValue(color);
  palette[0].rgbGreen = GetGValue(color);
  palette[0].rgbBlue = GetBValue(color);
  palette[0].rgbReserved = 0;
  // biClrUsed of 0 means the full palette for the bit depth, e.g. biBitCount 4 gives 16 entries,
  // so the pixels start 64 bytes after the header.
  const int colors = info->biClrUsed != 0 ? static_cast<int>(info->biClrUsed) : 1 << info->biBitCount;
  const unsigned char* pixels = bits.data() + info->biSize + colors * sizeof(RGBQUAD);
  const WindowDC screen(nullptr);
  UniqueBitmap swatch(CreateDIBitmap(screen.get(), info, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO*>(info),
                                     DIB_RGB_COLORS));
  // Beside menu texts drawn at the window's scale, the swatch grows with
  // them, its grey edge kept sharp.
  const int side = MulDiv(kSwatchSide, appState.windowDpi, 96);
  // A failed bitmap or the 100 % scale returns the unscaled swatch.
  if (!swatch || side == kSwatchSide) return swatch;
  UniqueBitmap scaled(CreateCompatibleBitmap(screen.get(), side, side));
  const MemoryDC from(screen.get()), to(screen.get());
  const SelectionGuard source(from.get(), swatch.get()), target(to.get(), scaled.get());
  // COLORONCOLOR repeats or drops whole pixels instead of blending them, which keeps the edge
  // sharp.
  SetStretchBltMode(to.get(), COLORONCOLOR);
  StretchBlt(to.get(), 0, 0, side, side, from.get(), 0, 0, kSwatchSide, kSwatchSide, SRCCOPY);
  // The guards, declared last, deselect both bitmaps before the memory DCs and the unscaled swatch
  // are destroyed.
  return scaled;
}

// The template as a packed DIB (header, palette, pixels), from the resources.
std::vector<unsigned char> SwatchTemplate() {
  HRSRC found = FindResourceW(appState.hostInstance, MAKEINTRESOURCEW(IDB_SWATCH_TEMPLATE),
                              reinterpret_cast<LPCWSTR>(RT_BITMAP));
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(appState.hostInstance, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(appState.hostInstance, found);
  // Too small for a header and 16 palette entries gives an empty template, and RefreshSwatches
  // then keeps the bitmaps it already has.
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)) return {};
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Copied because resource memory is read-only and MakeSwatch writes into the palette.
  return std::vector<unsigned char>(bytes, bytes + size);
}

void AttachSwatch(UINT item, HBITMAP bitmap) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // Only the check-mark bitmaps change: the swatch shows while the item is checked, and an
  // unchecked item shows none.
  info.fMask = MIIM_CHECKMARKS;
  info.hbmpChecked = bitmap;
  info.hbmpUnchecked = nullptr;
  SetMenuItemInfoW(MainMenu(), item, FALSE, &info);
}

// Shape and thickness mean nothing without a vignette: greyed, but they
// keep showing the stored values.
void MarkVignette(const OutputSettings& s) {
  MarkGroup(Group(kVignetteColorItems, 0), VignetteChoice(s), true);
  // Passed false so that MarkGroup does not enable these items; their state follows vignetteOn
  // below.
  MarkGroup(kShapeGroup, s.vignetteShape, false);
  MarkGroup(kThicknessGroup, s.vignetteThickness, false);
  const UINT state = MF_BYCOMMAND | (s.vignetteOn ? MF_ENABLED : MF_GRAYED);
  for (UINT id : kShapeItems) EnableMenuItem(MainMenu(), id, state);
  for (UINT id : kThicknessItems) EnableMenuItem(MainMenu(), id, state);
}

}  // namespace

void MarkView(bool compact) {
  CheckMenuItem(MainMenu(), IDM_VIEW_COMPACT, MF_BYCOMMAND | (compact ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(MainMenu(), IDM_VIEW_LARGE, MF_BYCOMMAND | (compact ? MF_UNCHECKED : MF_CHECKED));
}

void RefreshAllMenuMarks() {
  const OutputSettings& s = appState.currentSettings;
  // False here leaves these items' enabled states untouched.
  MarkGroup(kScaleGroup, SizeChoice(s), false);
  MarkGroup(kQualityGroup, QualityChoice(s), false);
  MarkGroup(kContrastGroup, s.contrast, false);
  MarkGroup(kBlurGroup, s.blur, true);
  MarkVignette(s);
  MarkGroup(kColorGroup, s.colorMode, true);
  MarkGroup(kRotationGroup, s.rotation, true);
  MarkGroup(kEffectGroup, s.specialEffect, false);
  MarkView(s.compactView);
}

void RefreshSwatches() {
  const std::vector<unsigned char> bits = SwatchTemplate();
  // Each refresh rebuilds both swatches from the current colours, replacing the bitmaps held in
  // appState.
  if (!bits.empty()) {
    appState.vignetteSwatch = MakeSwatch(bits, appState.currentSettings.vignetteRgb);
    appState.monoSwatch = MakeSwatch(bits, appState.currentSettings.monoColor);
  }
  // Attached again every time because the bitmaps were just replaced.
  AttachSwatch(IDM_VIGNETTE_CUSTOM, appState.vignetteSwatch.get());
  AttachSwatch(IDM_COLOR_MONO, appState.monoSwatch.get());
}

}  // namespace korvane
