// Whether a window's texts fit where they are drawn: each static text,
// button, check box, radio button, group box and drop-down list item
// measured with the control's own font against the control's client area,
// the menu bar on one line, and the caption's text beside its buttons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvane::testing {

// One line for each control of `parent` whose text is cut or wrapped: its
// id, its text, and the width and height needed against those it has.
// Texts meant to end in an ellipsis are left out.
std::vector<std::string> ClippedTexts(HWND parent);

// True when every item of the window's menu bar sits on the bar's first line.
bool MenuBarOnOneLine(HWND window);

// True when the window's title fits between its icon and its caption buttons.
bool CaptionFits(HWND window);

// The dots per inch of the screen as this process sees it.
int ScreenDpi();

}  // namespace korvane::testing
