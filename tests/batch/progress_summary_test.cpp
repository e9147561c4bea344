// The processing dialog's summary names the size and the quality by mode.
#include <gtest/gtest.h>

#include <string>

#include "batch/result_report.h"

namespace korvane {
namespace {

TEST(ProgressSummary, SizeAndQualityLinesFollowTheirModes) {
  struct Case {
    SizeMode mode;
    int maxKb;
    const char16_t* firstLines;
  };
  const Case cases[] = {
      {kSizeScale, 0, u"1/4\n70\n"},
      {kSizeLongEdge, 0, u"長辺1600px\n70\n"},
      {kSizeFit, 750, u"幅1200px以内\n750KB以下\n"},
  };
  for (const Case& c : cases) {
    OutputSettings s;
    s.scale = 2;
    s.quality = 3;
    s.sizeMode = c.mode;
    s.fitWidth = 1200;
    s.fitHeight = 0;
    s.maxKb = c.maxKb;
    const std::u16string text = ProgressSummaryText(s);
    EXPECT_EQ(text.rfind(c.firstLines, 0), 0u) << c.mode;
  }
}

}  // namespace
}  // namespace korvane
