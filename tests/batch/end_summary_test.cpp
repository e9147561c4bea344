/*
 * Checks the text shown when a batch ends. FailureReasonText turns each kind of failure line
 * written by the converter into a short Japanese phrase. BatchEndText starts with the converted
 * and failed counts, lists the first few failed files with their phrases, counts the rest as "ほか N
 * 件" and points to 出力結果.txt.
 */
#include "batch/end_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// Each kind of line the converter writes for a failed file gets its own
// plain phrase; the memory case inside a decode line is not "broken".
TEST(EndSummary, EachFailureLineHasItsPhrase) {
  struct Case {
    std::u16string line;
    std::u16string says;
  };
  // The fourth line is a decode failure whose detail is the decoder's memory cap. It must give
  // 大きすぎ, not the 読めません of the other decode failure, so the match has to look past the "Failed to
  // decode" start.
  const Case cases[] = {
      {u"UNSUPPORTED FILE", u"対応していない"},
      {u"Failed to open source file \"a.jpg\". (ProcessImage())", u"開けません"},
      {u"Failed to decode \"a.jpg\": Not a JPEG file: starts with 0x00 0x00 (ProcessImage())", u"読めません"},
      {u"Failed to decode \"a.jpg\": Insufficient memory (the decoder's buffers would pass 512 MB) (ProcessImage())",
       u"大きすぎ"},
      {u"Failed to allocate memory. (ProcessImage() #2)", u"メモリが足りません"},
      {u"Failed to save a new file \"a.jpg\". (ProcessImage())", u"保存できません"},
      {u"Failed to encode \"a.jpg\": Bogus (ProcessImage())", u"書き出せません"},
      {u"Error occurred during image process.", u"エラー"},
  };
  // The line is turned into a narrow string one character at a time for the failure message; all
  // these lines are ASCII, so nothing is lost.
  for (const Case& c : cases)
    EXPECT_NE(FailureReasonText(c.line).find(c.says), std::u16string::npos) << std::string(c.line.begin(), c.line.end());
}

TEST(EndSummary, CountsThenTheFirstFewReasonsThenHowManyMore) {
  std::vector<FailedFile> failed;
  for (const char16_t* name : {u"a.txt", u"b.jpg", u"c.jpg", u"d.jpg", u"e.jpg"})
    failed.push_back({name, name == std::u16string(u"a.txt") ? u"UNSUPPORTED FILE" : u"Failed to decode \"x\": y"});
  // Twelve converted and five failed, with five entries from a.txt to e.jpg. a.txt gets the
  // unsupported phrase and the other four get a decode line.
  const std::u16string text = BatchEndText(12, 5, failed);
  EXPECT_EQ(text.rfind(u"12 件変換、5 件失敗しました。\n", 0), 0u);
  EXPECT_NE(text.find(u"・a.txt\n　対応していない種類のファイルです\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"・c.jpg\n"), std::u16string::npos);
  // Only three failures are listed (a, b, c), so d.jpg and e.jpg are left out and counted in "ほか 2
  // 件".
  EXPECT_EQ(text.find(u"d.jpg"), std::u16string::npos);
  EXPECT_NE(text.find(u"ほか 2 件。"), std::u16string::npos);
  EXPECT_NE(text.find(u"出力結果.txt"), std::u16string::npos);

  // Nothing converted says so; a long name keeps its end.
  const std::u16string longName = std::u16string(60, u'x') + u"IMG_0001.jpg";
  // The name is 60 x's plus "IMG_0001.jpg", 72 characters. It is cut at the front with an ellipsis
  // so the file's own name stays whole at the line's end.
  const std::u16string none = BatchEndText(0, 1, {{longName, u"UNSUPPORTED FILE"}});
  EXPECT_NE(none.find(u"変換できたファイルはありません"), std::u16string::npos);
  EXPECT_NE(none.find(u"…"), std::u16string::npos);
  EXPECT_NE(none.find(u"IMG_0001.jpg\n"), std::u16string::npos);
  // A single failure leaves nothing over, so no "ほか" line appears.
  EXPECT_EQ(none.find(u"ほか"), std::u16string::npos);
}

}  // namespace
}  // namespace korvane
