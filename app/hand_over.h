// What the main window hands to the layers below it: the dialogs get the
// program's templates, their owner and the preview's redraw; a batch gets
// the options of the moment and the program folder.
#pragma once

#include <windows.h>

#include "batch/win32/processing_dialog.h"
#include "dialogs/dialog_host.h"

namespace korvane {

DialogHost DialogHostOver(HWND owner);
BatchLaunch BatchLaunchFrom(HWND owner);

}  // namespace korvane
