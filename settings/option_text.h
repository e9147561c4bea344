// The options in the written form the report and the history file share.
#pragma once

#include <string>

#include "settings/output_settings.h"

namespace korvane {

// "縮小率=1/%d, カラー=%s, %06X, コントラスト=%s, ぼかし=%s, 回転・反転=%s, クオリティ=%d"
std::u16string FormatSettingsText(const OutputSettings& s);
// "%s, %s, %s": colour, shape and thickness when the vignette is on,
// otherwise "なし", "-", "-".
std::u16string FormatVignetteText(const OutputSettings& s);

}  // namespace korvane
