#pragma once

#include <windows.h>

namespace korvane {

// Registers the main window class (name appState.appClassName, menu 110,
// icon 157). False when the platform refuses.
bool RegisterMainWindowClass();

// Creates the main window at the mouse position, clamped to the screen, and
// shows it with `showMode`. Null on failure.
HWND CreateMainWindow(int showMode);

// Sizes the window so that its client area is exactly 220 x 220 (compact
// view) or 440 x 440 (large view) times its monitor's scale, keeping its
// top-left corner.
void FitClientArea(HWND window);

// The client side of the picture for the current view and scale.
int PictureSide();

// The dots per inch of the window's monitor where the system scales each
// monitor apart (Windows 10 and later), else the system's; null asks for
// the system's.
int QueryWindowDpi(HWND window);

// The window moved to a monitor of another scale: it takes the system's
// suggested rectangle, then fits its client area to the new scale.
void ApplyNewDpi(HWND window, int dpi, const RECT& suggested);

}  // namespace korvane
