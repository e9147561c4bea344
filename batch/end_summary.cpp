/*
 * Turns the converter's English result lines into short Japanese reasons and builds the message
 * shown when a batch ends with failures. The message holds the counts, up to kShownFailures named
 * files with their reasons, and how many more the report lists.
 */
#include "batch/end_summary.h"

#include "batch/result_report.h"
#include "pipeline/converter.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

// A name longer than this shows its end, where a photo's number is.
constexpr std::size_t kNameUnits = 40;

bool StartsWith(std::u16string_view text, std::u16string_view head) {
  return text.substr(0, head.size()) == head;
}

std::u16string ShortName(const std::u16string& name) {
  if (name.size() <= kNameUnits) return name;
  // Keeps the last 39 units after an ellipsis, so a 50-unit name shows as "…" plus its final 39
  // units, 40 in all.
  return u"…" + name.substr(name.size() - (kNameUnits - 1));
}

}  // namespace

std::u16string FailureReasonText(std::u16string_view line) {
  // The converter's lines, most specific first: a decoder out of memory
  // says so inside its "Failed to decode" line.
  struct Phrase {
    std::u16string_view head;
    std::u16string_view says;
  };
  static constexpr Phrase kPhrases[] = {
      {kUnsupportedFileLine, u"対応していない種類のファイルです"},
      {u"Failed to open source file", u"ファイルを開けません（使用中か、読み取りが許可されていません）"},
      {u"Failed to allocate memory", u"メモリが足りません"},
      {u"Failed to save a new file", u"保存できません（書き込みが許可されていないか、ディスクの空き不足）"},
      {u"Failed to encode", u"JPEG に書き出せません"},
  };
  // This case is checked before the plain decode case, which would match the same line too.
  if (StartsWith(line, u"Failed to decode") && line.find(u"Insufficient memory") != std::u16string_view::npos)
    return u"写真が大きすぎて、メモリが足りません";
  if (StartsWith(line, u"Failed to decode")) return u"写真として読めません（壊れているか、未対応の形式です）";
  for (const Phrase& p : kPhrases)
    if (StartsWith(line, p.head)) return std::u16string(p.says);
  // A line that matches no known head gets a general error phrase.
  return u"変換中にエラーが起きました";
}

std::u16string BatchEndText(std::uint32_t converted, std::uint32_t failed, const std::vector<FailedFile>& first) {
  std::u16string t = DecimalText(converted) + u" 件変換、" + DecimalText(failed) + u" 件失敗しました。\n";
  if (converted == 0) t += u"変換できたファイルはありません。\n";
  t += u"\n";
  std::size_t shown = 0;
  for (const FailedFile& f : first) {
    if (shown == kShownFailures) break;
    t += u"・" + ShortName(f.fileName) + u"\n　" + FailureReasonText(f.resultText) + u"\n";
    ++shown;
  }
  t += u"\n";
  // Example: 5 failures with 3 shown adds "ほか 2 件。"; when `first` holds fewer entries than the
  // failure count, the rest are counted here too.
  if (failed > shown) t += u"ほか " + DecimalText(failed - shown) + u" 件。";
  t += u"詳しくは「" + std::u16string(kReportFileName) + u"」をご覧ください。";
  return t;
}

}  // namespace korvane
