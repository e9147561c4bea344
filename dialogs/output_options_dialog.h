// The Output Options dialog: every option as a drop-down list, edited in
// place in the record it is handed so the preview follows each change.
#pragma once

#include "dialogs/dialog_host.h"
#include "settings/output_settings.h"

namespace korvane {

// Shows the dialog modally over `host.owner` on `settings`, asking the host
// to redraw the preview after each change. OK (1) keeps the changes; Cancel
// (2) puts back the options as they were when it opened.
INT_PTR OutputOptionsDialog(const DialogHost& host, OutputSettings& settings);

}  // namespace korvane
