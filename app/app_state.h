// The process-wide state of the Windows program.
#pragma once

#include <windows.h>

#include <string>

#include "settings/output_settings.h"
#include "win32/scoped_win.h"
#include "win32/wide_text.h"

namespace korvane {

struct AppState {
  HINSTANCE hostInstance = nullptr;
  std::wstring commandArgs;  // the command line without the program path
  // Where batches and the history file go: the program file's folder, or
  // the Pictures fallback when that takes no file (chosen once, at start).
  std::wstring appFolder;
  std::wstring appTitle;     // string 104
  std::wstring appClassName; // string 110
  HWND mainWindow = nullptr;
  // The main window's dots per inch: its monitor's, followed when the window
  // moves to a monitor of another scale (96 is 100 %).
  int windowDpi = 96;
  OutputSettings currentSettings;
  UniqueBitmap monoSwatch;
  UniqueBitmap vignetteSwatch;
};

extern AppState appState;

}  // namespace korvane
