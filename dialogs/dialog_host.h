// What a dialog needs from the window that opens it. The dialogs edit a
// record they are handed and know nothing of the window behind them.
#pragma once

#include <windows.h>

namespace korvane {

struct DialogHost {
  HINSTANCE instance = nullptr;  // holds the dialog templates
  HWND owner = nullptr;
  // Brings the preview up to date with the record being edited; the dialogs
  // call it after each change they make. May be null.
  void (*redrawPreview)(void* context) = nullptr;
  void* context = nullptr;

  void RedrawPreview() const {
    if (redrawPreview != nullptr) redrawPreview(context);
  }
  // The same host with another owner, for a dialog opened from a dialog.
  DialogHost OwnedBy(HWND window) const {
    DialogHost nested = *this;
    nested.owner = window;
    return nested;
  }
};

}  // namespace korvane
