// The size and the quality in a few characters, as the processing dialog's
// summary and the Output Options dialog's lists show them.
#pragma once

#include <string>

#include "settings/output_settings.h"

namespace korvane {

// "1/2", "長辺1600px" or "1200×900以内", by the size mode.
std::u16string ShortSizeLabel(const OutputSettings& s);
// "90", or "750KB以下" with a file-size limit.
std::u16string ShortQualityLabel(const OutputSettings& s);

}  // namespace korvane
