// The texts of a batch: the report "出力結果.txt" in the output folder and the
// option summary of the processing dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "settings/output_settings.h"

namespace korvane {

extern const char16_t kReportFileName[];  // "出力結果.txt"
// "---------- ディスクがいっぱいのため処理が中断されました -----------\r\n", the
// report's last line when the disk filled up and the batch started no further
// file (47 units).
extern const char16_t kDiskFullLine[];

// The byte-order mark and the six header lines, each ending in CR LF.
std::u16string ReportHeaderText(const platform::LocalTime& batchTime,
                                std::u16string_view sourceFolderText, std::uint32_t count,
                                const OutputSettings& settings);

// "%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s": the size ("1/2", "長辺1600px",
// "1200×900以内"), the quality ("90", "750KB以下"), the colour, contrast, blur
// and rotation labels, "あり" or "なし" for the vignette, the special
// effect's label; the dialog's labels follow this order.
std::u16string ProgressSummaryText(const OutputSettings& settings);

}  // namespace korvane
