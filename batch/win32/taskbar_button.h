// The main window's taskbar button while a batch runs: its progress and its
// error state (ITaskbarList3), and a flash when a batch ends while the
// window is behind others. The shell takes progress only once it has sent
// the window its "TaskbarButtonCreated" message; before that, and where the
// system has no such list, the progress calls do nothing.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

namespace korvane {

// The registered message the shell sends once the window's button exists.
UINT TaskbarButtonCreatedMessage();
// On that message, on the window's thread: takes the shell's list, or
// `list` (a reference of its own is taken) where one is handed in.
void AttachTaskbarButton(ITaskbarList3* list = nullptr);
// When the window goes.
void DetachTaskbarButton();

// `done` of `total` entries listed; red once a file has failed.
void ShowTaskbarProgress(HWND window, std::uint32_t done, std::uint32_t total, bool failed);
void ClearTaskbarProgress(HWND window);
// Flashes the button until the window comes forward, unless the window or
// one it owns is in front already.
void FlashIfInBackground(HWND window);
// The call that flashes, FlashWindowEx unless another is handed in (a test's
// record of the flashes); nullptr puts FlashWindowEx back.
void UseFlashCall(BOOL(WINAPI* flash)(PFLASHWINFO));

}  // namespace korvane
