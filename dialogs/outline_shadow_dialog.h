// The Outline & Shadow dialog: the outline-and-shadow parameters of an
// options record, edited in place so the preview follows each change.
#pragma once

#include "dialogs/dialog_host.h"
#include "settings/output_settings.h"

namespace korvane {

// Shows the dialog modally over `host.owner` on `settings.outlineShadow`,
// asking the host to redraw the preview after each change. OK (1) keeps the
// changes; Cancel (2) puts back all of the parameters as they were when it
// opened, but never `specialEffect`.
INT_PTR OutlineShadowDialog(const DialogHost& host, OutputSettings& settings);

}  // namespace korvane
