// The File menu's ways to start a batch without a drop: the system's file
// dialog (photos, or folders), and a shortcut in the user's Send To menu
// that starts the program with the chosen files as its arguments.
#pragma once

#include <windows.h>

namespace korvane {

// Asks for photos (or, with `folders`, for folders) in the system's open
// dialog and runs a batch with them exactly as a drop of them would; a
// cancelled dialog starts nothing.
void AddPhotosWithDialog(HWND window, bool folders);

// Puts a shortcut to this program into the user's Send To folder (replacing
// one of the same name) and says so, or says that it could not.
void AddToSendToMenu(HWND window);

}  // namespace korvane
