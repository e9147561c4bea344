/*
 * Builds what the main window hands down: a DialogHost with the instance, owner and a
 * preview-redraw callback, and a BatchLaunch pointing at the live options, the app folder and
 * failure callbacks.
 */
#include "app/hand_over.h"

#include "app/app_state.h"
#include "app/main_window.h"

namespace korvane {

DialogHost DialogHostOver(HWND owner) {
  DialogHost host;
  host.instance = appState.hostInstance;
  host.owner = owner;
  host.redrawPreview = [](void*) { RedrawPreview(); };
  return host;
}

BatchLaunch BatchLaunchFrom(HWND owner) {
  BatchLaunch launch;
  launch.instance = appState.hostInstance;
  launch.owner = owner;
  launch.settings = &appState.currentSettings;
  launch.programFolder = U16(AppFolder());
  launch.historyNotWritten = [] { NoteHistoryWrite(false); };
  launch.diskFull = NoteDiskFull;
  return launch;
}

}  // namespace korvane
