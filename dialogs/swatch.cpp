/*
 * Paints a colour swatch where a placeholder control sits in its parent, and tests whether a
 * screen point falls on that placeholder.
 */
#include "dialogs/swatch.h"

#include "win32/scoped_win.h"

namespace korvane {
namespace {

constexpr COLORREF kSwatchBorder = 0x99A8AC;

}  // namespace

void DrawSwatch(HDC dc, HWND placeholder, ColorRef color) {
  RECT size{};
  GetClientRect(placeholder, &size);
  RECT onScreen{};
  GetWindowRect(placeholder, &onScreen);
  // The placeholder's screen corner is turned into parent client coordinates, so `dc` is expected
  // to draw on the parent.
  POINT topLeft = {onScreen.left, onScreen.top};
  ScreenToClient(GetParent(placeholder), &topLeft);

  UniquePen pen(CreatePen(PS_INSIDEFRAME, 1, kSwatchBorder));
  // Only the low 24 bits form the colour.
  UniqueBrush brush(CreateSolidBrush(color & 0xFFFFFF));
  if (!pen || !brush) return;
  const SelectionGuard penSelected(dc, pen.get());
  const SelectionGuard brushSelected(dc, brush.get());
  Rectangle(dc, topLeft.x, topLeft.y, topLeft.x + size.right, topLeft.y + size.bottom);
}

bool IsOverPlaceholder(HWND placeholder, POINT p) {
  RECT r{};
  if (placeholder == nullptr || !GetWindowRect(placeholder, &r)) return false;
  // Points on the edges count as inside.
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace korvane
