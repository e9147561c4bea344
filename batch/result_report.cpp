/*
 * Builds the texts of a batch. The report header starts with a UTF-16 byte-order mark and ends
 * each line in CR LF. The dialog's option summary puts one value on each LF-separated line.
 */
#include "batch/result_report.h"

#include "history/time_stamp.h"
#include "settings/number_text.h"
#include "settings/option_text.h"

namespace korvane {

const char16_t kReportFileName[] = u"出力結果.txt";
const char16_t kDiskFullLine[] = u"---------- ディスクがいっぱいのため処理が中断されました -----------\r\n";

std::u16string ReportHeaderText(const platform::LocalTime& batchTime,
                                std::u16string_view sourceFolderText, std::uint32_t count,
                                const OutputSettings& s) {
  // The blanks line the colons up when full-width characters take two columns.
  std::u16string t(1, u'\xFEFF');
  t += u"     処理時刻:" + FormatDateTime(batchTime) + u"\r\n";
  t += u"   元画像場所:";
  t += sourceFolderText;
  t += u"\r\n   ファイル数:" + DecimalText(count) + u"\r\n";
  t += u"         設定:" + FormatSettingsText(s) + u"\r\n";
  t += u"         ふち:" + FormatVignetteText(s) + u"\r\n";
  t += u"\r\n";
  return t;
}

std::u16string ProgressSummaryText(const OutputSettings& s) {
  std::u16string t = SizeModeText(s) + u"\n";
  t += QualityModeText(s) + u"\n";
  t += ColorModeLabel(s.colorMode);
  t += u"\n";
  t += ContrastLabel(s.contrast);
  t += u"\n";
  t += BlurLabel(s.blur);
  t += u"\n";
  t += RotationLabel(s.rotation);
  t += u"\n";
  // The vignette has no label function, so only its on or off state is shown.
  t += s.vignetteOn ? u"あり" : u"なし";
  t += u"\n";
  // No newline follows this last label.
  t += SpecialEffectLabel(s.specialEffect);
  return t;
}

}  // namespace korvane
