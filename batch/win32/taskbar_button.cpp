/*
 * Keeps one shared taskbar list at namespace scope: attaching fills it, detaching empties it, and
 * the progress calls do nothing while it is empty. Flashing goes through a replaceable function
 * pointer, so a test can record flashes instead.
 */
#include "batch/win32/taskbar_button.h"

#include <utility>

#include "win32/scoped_win.h"

namespace korvane {
namespace {

UniqueCom<ITaskbarList3> taskbar;
BOOL(WINAPI* flashCall)(PFLASHWINFO) = FlashWindowEx;

}  // namespace

UINT TaskbarButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void AttachTaskbarButton(ITaskbarList3* list) {
  if (list != nullptr) {
    list->AddRef();
    // The reference taken just above is the one the stored list holds, so the caller keeps its
    // own.
    taskbar.reset(list);
    return;
  }
  UniqueCom<ITaskbarList3> made;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(made.put()))) ||
      FAILED(made->HrInit()))
    return;
  // Only replaced once creation and HrInit both succeed; on failure any earlier list stays.
  taskbar = std::move(made);
}

void DetachTaskbarButton() { taskbar.reset(); }

void ShowTaskbarProgress(HWND window, std::uint32_t done, std::uint32_t total, bool failed) {
  if (!taskbar) return;
  taskbar->SetProgressState(window, failed ? TBPF_ERROR : TBPF_NORMAL);
  // With a total of 0 only the state is set, so no zero-sized range is passed to the shell.
  if (total > 0) taskbar->SetProgressValue(window, done, total);
}

void ClearTaskbarProgress(HWND window) {
  if (taskbar) taskbar->SetProgressState(window, TBPF_NOPROGRESS);
}

void FlashIfInBackground(HWND window) {
  const HWND front = GetForegroundWindow();
  // An owned window in front, such as this program's own dialog, counts as the window being in
  // front.
  if (front == window || (front != nullptr && GetWindow(front, GW_OWNER) == window)) return;
  FLASHWINFO flash = {sizeof(FLASHWINFO), window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
  flashCall(&flash);
}

void UseFlashCall(BOOL(WINAPI* flash)(PFLASHWINFO)) { flashCall = flash != nullptr ? flash : FlashWindowEx; }

}  // namespace korvane
