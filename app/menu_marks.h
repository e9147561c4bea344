// The check marks, greying and colour swatches of the Output and View menus,
// which always show the current options.
#pragma once

#include <windows.h>

namespace korvane {

void MarkView(bool compact);

// Every group from appState.currentSettings, without redrawing (the options
// commands reach it through OptionsChanged).
void RefreshAllMenuMarks();
// Rebuilds both swatches from the current colours and shows them as the
// checked-state bitmaps of "モノカラー" and "他の色".
void RefreshSwatches();

}  // namespace korvane
