#pragma once

#include <windows.h>

#include <string>

namespace korvane {

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The message loop's first look at a message: true when it was one of the
// window's shortcut keys (Ctrl+O) and has been handled.
bool TranslateMainWindowKey(MSG* msg);

// Repaints the main window's whole client area, clearing it first.
void RedrawPreview();
// After anything that changed the options: every menu mark and swatch from
// them, then one repaint when the preview no longer shows them.
void OptionsChanged();
// The title: the date and time, after appTitle in the large view.
void UpdateTitleClock();
// The program folder as the start chose it (appState.appFolder).
std::wstring AppFolder();
// After a write of the history file (the view letter, Save Options, a
// batch's entry): when it failed, a message naming the file, once per run.
void NoteHistoryWrite(bool written);
// Says that a batch stopped because the disk is full, naming its output
// folder: every batch that stops so says it once.
void NoteDiskFull(const std::u16string& outputFolder);

}  // namespace korvane
