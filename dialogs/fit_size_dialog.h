// "サイズ指定": the box of width x height pixels a picture is made to fit.
#pragma once

#include "dialogs/dialog_host.h"
#include "settings/output_settings.h"

namespace korvane {

// Asks for the box modally over `host.owner`, starting from the record's
// box. OK with a box that makes sense sets the size mode to it and returns
// true; a box of 0 x 0 or with a side over kMaxAskedSide is refused with a
// message and the dialog stays open. Cancel changes nothing.
bool AskFitSize(const DialogHost& host, OutputSettings& settings);

}  // namespace korvane
