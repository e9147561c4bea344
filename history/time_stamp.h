// A batch's moment as the report, the history file and its output folder's
// name write it.
#pragma once

#include <string>

#include "platform/clock.h"

namespace korvane {

// "%04d/%02d/%02d %02d:%02d:%02d"
std::u16string FormatDateTime(const platform::LocalTime& t);
// "%04d_%02d_%02d_%02d%02d_%02d", the name of a batch's output folder.
std::u16string FormatFolderStamp(const platform::LocalTime& t);

}  // namespace korvane
