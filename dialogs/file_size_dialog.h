// "容量指定": the largest output file in KB, written at the highest quality
// that fits.
#pragma once

#include "dialogs/dialog_host.h"
#include "settings/output_settings.h"

namespace korvane {

// Asks for the limit modally over `host.owner`, starting from the record's
// limit (1024 KB while a fixed quality is chosen). OK with a limit from
// kMinFileKb to kMaxFileKb sets it and returns true; any other is refused
// with a message and the dialog stays open. Cancel changes nothing.
bool AskFileSizeLimit(const DialogHost& host, OutputSettings& settings);

}  // namespace korvane
