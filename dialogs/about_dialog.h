// The About box: the program's name, version and the JPEG library notice.
#pragma once

#include "dialogs/dialog_host.h"

namespace korvane {

// Shows the box modally over `host.owner` until OK, Enter, Esc or its close
// box.
void ShowAboutDialog(const DialogHost& host);

}  // namespace korvane
