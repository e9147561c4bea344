// The options in the written form the report and the history file share,
// and the short labels of the size and the quality that menus and lists show.
#pragma once

#include <string>

#include "settings/output_settings.h"

namespace korvane {

// "縮小率=%s, カラー=%s, %06X, コントラスト=%s, ぼかし=%s, 回転・反転=%s, クオリティ=%s":
// the size as "1/%d", "長辺%dpx" or "%dx%d以内", the quality as "%d" or
// "%dKB以下".
std::u16string FormatSettingsText(const OutputSettings& s);
// "%s, %s, %s": colour, shape and thickness when the vignette is on,
// otherwise "なし", "-", "-".
std::u16string FormatVignetteText(const OutputSettings& s);

// The chosen size in a few characters: "1/2", "長辺1600px", "1200×900以内",
// "幅1200px以内" (a box with its height free).
std::u16string SizeModeText(const OutputSettings& s);
// The chosen quality: "90", or the file-size limit, "750KB以下" (a whole
// number of MB as "2MB以下").
std::u16string QualityModeText(const OutputSettings& s);

}  // namespace korvane
