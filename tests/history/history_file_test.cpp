#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/text.h"
#include "settings/option_text.h"
#include "support/jpeg_fixtures.h"
#include "support/test_clock.h"

namespace korvane {
namespace {

using testing::clockNow;
using testing::ScratchFolder;
using testing::Slashed;

std::vector<std::uint8_t> Bytes(std::u16string_view t) {
  std::vector<std::uint8_t> b;
  for (char16_t c : t) {
    b.push_back(static_cast<std::uint8_t>(c & 0xFF));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return b;
}

class HistoryFileTest : public ::testing::Test {
 protected:
  // The file's bytes as code units; an odd last byte shows as U+FFFF.
  std::u16string Read() const {
    return testing::Units(testing::ReadBytes(Slashed(HistoryFilePath(scratch.path()))), testing::OddByte::kShownAsFFFF);
  }
  void Write(std::u16string_view text) const {
    ASSERT_TRUE(testing::WriteBytes(Slashed(HistoryFilePath(scratch.path())), Bytes(text)));
  }
  void SaveOptions(const OutputSettings& s, platform::LocalTime t) const {
    ASSERT_TRUE(PrependHistoryEntry(scratch.path(), s, 0, 0, false, std::nullopt, t));
  }
  OutputSettings Loaded() const {
    OutputSettings s;
    LoadSavedOptions(scratch.path(), s);
    return s;
  }

  testing::ScopedTestClock clock;
  ScratchFolder scratch;
};

constexpr char16_t kDefaultsEntry[] =
    u"設定保存\r\n画像数 0/0\r\n縮小率=1/2, カラー=オリジナル, FF0000, コントラスト=オリジナル, "
    u"ぼかし=なし, 回転・反転=なし, クオリティ=100\r\nふち:なし, -, -\r\n";

TEST_F(HistoryFileTest, FirstRunWritesTheWelcomeBlockAndALetterWithoutMark) {
  WriteViewLetter(scratch.path(), false);
  // Second 7: A + 7 = H, even, so large view.
  EXPECT_EQ(Read(), u"Welcome to Korvane_resize!\r\n2011/03/05 14:32:07\r\nH");
  OutputSettings s;
  s.compactView = 1;
  ReadViewMode(scratch.path(), s);
  EXPECT_FALSE(s.compactView);
}

TEST_F(HistoryFileTest, SaveOptionsTwiceKeepsOneMarkAndOneEmptyLineBetweenEntries) {
  WriteViewLetter(scratch.path(), false);
  clockNow.second = 24;
  SaveOptions(OutputSettings{}, {2011, 3, 5, 14, 40, 1});
  EXPECT_EQ(Read(), u"\xFEFF" u"2011/03/05 14:40:01\r\n" + std::u16string(kDefaultsEntry) +
                        u"\r\nWelcome to Korvane_resize!\r\n2011/03/05 14:32:07\r\nZ");
  OutputSettings s;
  s.scale = 3;
  clockNow.second = 24;
  ASSERT_TRUE(PrependHistoryEntry(scratch.path(), s, 0, 0, false, std::nullopt, {2012, 1, 2, 3, 4, 5}));
  const std::u16string text = Read();
  EXPECT_EQ(text.rfind(u'\xFEFF'), 0u);
  const std::u16string top = u"\xFEFF" u"2012/01/02 03:04:05\r\n設定保存\r\n画像数 0/0\r\n縮小率=1/8,";
  EXPECT_EQ(text.substr(0, top.size()), top);
  EXPECT_NE(text.find(u"=100\r\nふち:なし, -, -\r\n\r\n2011/03/05 14:40:01\r\n設定保存"), std::u16string::npos);
  EXPECT_EQ(text.back(), u'Z');
}

TEST_F(HistoryFileTest, MissingFileKeepsTheEntryWholeWithTheLetterAfterIt) {
  clockNow.second = 0;  // A, odd: compact
  OutputSettings s;
  s.compactView = 1;
  ASSERT_TRUE(PrependHistoryEntry(scratch.path(), s, 0, 0, false, std::nullopt, {2011, 3, 5, 0, 0, 0}));
  EXPECT_EQ(Read(), u"\xFEFF" u"2011/03/05 00:00:00\r\n" + std::u16string(kDefaultsEntry) + u"A");
  EXPECT_EQ(Loaded().scale, 1);
}

TEST_F(HistoryFileTest, CancelledBatchEntryHasTheCancelLineAndStillReadsBack) {
  WriteViewLetter(scratch.path(), false);
  OutputSettings s;
  s.colorMode = kColorSepia2;
  ASSERT_TRUE(PrependHistoryEntry(scratch.path(), s, 2, 5, true, std::u16string(u"C:\\写真\\"),
                                  {2011, 3, 5, 14, 33, 0}));
  const std::u16string text = Read();
  const std::u16string lines = text.substr(1, text.find(u"\r\n\r\nWelcome") + 2 - 1);
  EXPECT_EQ(lines,
            u"2011/03/05 14:33:00\r\nC:\\写真\\\r\n画像数 2/5\r\n縮小率=1/2, カラー=セピアx2, FF0000, "
            u"コントラスト=オリジナル, ぼかし=なし, 回転・反転=なし, クオリティ=100\r\nふち:なし, -, -\r\n"
            u"---------- 処理が中断されました -----------\r\n");
  EXPECT_EQ(Loaded().colorMode, kColorSepia2);
}

TEST_F(HistoryFileTest, EveryWrittenFieldReadsBack) {
  OutputSettings a;  // the far ends of every table, a custom vignette
  a.scale = 3;
  a.contrast = kContrastLevel6;
  a.colorMode = kColorGrayscale;
  a.monoColor = 0x0A0B0C;
  a.rotation = kFlipVertical;
  a.blur = kBlurStrong;
  a.vignetteOn = 1;
  a.vignetteRgb = 0x12AB34;
  a.vignetteShape = kShapeInnerEllipse;
  a.vignetteThickness = kThicknessThick;
  a.quality = 9;
  OutputSettings b;  // the other ends; mono colour pure blue
  b.scale = 0;
  b.contrast = kContrastAuto;
  b.colorMode = kColorMono;
  b.rotation = kRotateClockwise;
  b.blur = kBlurSoftFocus;
  b.vignetteOn = 1;
  b.vignetteRgb = 0;
  b.vignetteShape = kShapeOuterEllipse;
  b.vignetteThickness = kThicknessThin;
  b.quality = 4;
  for (const OutputSettings& saved : {a, b}) {
    OutputSettings withEffect = saved;
    withEffect.specialEffect = kEffectOutlineShadow;
    SaveOptions(withEffect, {2011, 1, 1, 0, 0, 0});
    const OutputSettings r = Loaded();
    EXPECT_EQ(r.scale, saved.scale);
    EXPECT_EQ(r.contrast, saved.contrast);
    EXPECT_EQ(r.colorMode, saved.colorMode);
    EXPECT_EQ(r.monoColor, saved.monoColor);
    EXPECT_EQ(r.rotation, saved.rotation);
    EXPECT_EQ(r.blur, saved.blur);
    EXPECT_EQ(r.vignetteOn, saved.vignetteOn);
    EXPECT_EQ(r.vignetteRgb, saved.vignetteRgb);
    EXPECT_EQ(r.vignetteShape, saved.vignetteShape);
    EXPECT_EQ(r.vignetteThickness, saved.vignetteThickness);
    EXPECT_EQ(r.quality, saved.quality);
    EXPECT_EQ(r.specialEffect, kEffectNone);  // never saved
  }
  EXPECT_NE(Read().find(u"カラー=モノカラー, FF0000,"), std::u16string::npos);
  OutputSettings blue;
  LoadSavedOptions(scratch.path(), blue);
  EXPECT_EQ(blue.monoColor, 0xFF0000u);
}

TEST_F(HistoryFileTest, VignetteOffLeavesTheColourAndResetsShapeAndThickness) {
  SaveOptions(OutputSettings{}, {2011, 1, 1, 0, 0, 0});
  OutputSettings s;
  s.vignetteOn = 1;
  s.vignetteRgb = 0x123456;
  s.vignetteShape = kShapeInnerEllipse;
  LoadSavedOptions(scratch.path(), s);
  EXPECT_FALSE(s.vignetteOn);
  EXPECT_EQ(s.vignetteRgb, 0x123456u);
  EXPECT_EQ(s.vignetteShape, kShapeFrame);
  EXPECT_EQ(s.vignetteThickness, kThicknessMedium);
}

// Hand-edited and damaged newest entries: each field stands on its own,
// and a cut line ends the reading.
TEST_F(HistoryFileTest, ReaderWalksTheFieldsOfHandEditedEntries) {
  const std::u16string head = u"\xFEFF" u"2011/03/05 14:32:07\r\nC:\\x\\\r\n画像数 1/1\r\n";
  struct Case {
    const char16_t* lines;
    int colorMode, quality, contrast, scale, vignetteOn;
    ColorRef monoColor, vignetteRgb;
  };
  const Case cases[] = {
      // upper-case X still names あざやかx1
      {u"縮小率=1/4, カラー=あざやかX1, 00FF00, コントラスト=自動調整, ぼかし=なし, 回転・反転=なし, "
       u"クオリティ=80\r\nふち:0000FF, まる（外側）, 厚め\r\n",
       kColorVivid1, 2, kContrastAuto, 2, 1, 0x00FF00, 0x0000FF},
      // quality 95 matches nothing and stays at the reset 90; the vignette is still read
      {u"縮小率=1/4, カラー=ネガ, 00FF00, コントラスト=レベル１, ぼかし=なし, 回転・反転=なし, "
       u"クオリティ=95\r\nふち:ABCDEF, フレーム, 薄め\r\n",
       kColorNegative, 1, kContrastLevel1, 2, 1, 0x00FF00, 0xABCDEF},
      // a malformed colour is white; an unknown colour mode stays at its reset value
      {u"縮小率=1/3, カラー=セピア, 12345, コントラスト=レベル2, ぼかし=なし, 回転・反転=なし, "
       u"クオリティ=10\r\nふち:なし, -, -\r\n",
       kColorOriginal, 9, kContrastOriginal, 1, 0, 0xFFFFFF, 0xFFFFFF},
      // the line ends after the colour field, with no comma: nothing later is read
      {u"縮小率=1/8, カラー=ネガ, 00FF00\r\n", kColorNegative, 1, kContrastOriginal, 3, 0,
       0xFF0000, 0xFFFFFF},
  };
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    Write(head + c.lines + u"\r\nWelcome to Korvane_resize!\r\n2011/03/05 14:32:07\r\nH");
    const OutputSettings s = Loaded();
    EXPECT_EQ(s.colorMode, c.colorMode) << "case " << i;
    EXPECT_EQ(s.quality, c.quality) << "case " << i;
    EXPECT_EQ(s.contrast, c.contrast) << "case " << i;
    EXPECT_EQ(s.scale, c.scale) << "case " << i;
    EXPECT_EQ(s.vignetteOn, c.vignetteOn) << "case " << i;
    EXPECT_EQ(s.monoColor, c.monoColor) << "case " << i;
    EXPECT_EQ(s.vignetteRgb, c.vignetteRgb) << "case " << i;
  }
}

// The size and the quality in each of their forms: the new ones written and
// read back, the old ones still read, and a damaged one keeping the reset
// value while the fields after it are still read.
TEST(SavedOptions, SizesAndFileLimitsReadBackAndDamagedOnesFallBack) {
  OutputSettings longEdge;
  longEdge.sizeMode = kSizeLongEdge;
  longEdge.longEdge = 65500;
  longEdge.maxKb = 750;
  OutputSettings box;
  box.sizeMode = kSizeFit;
  box.fitWidth = 1200;
  box.fitHeight = 0;
  box.maxKb = 10;
  for (const OutputSettings& saved : {longEdge, box}) {
    OutputSettings r;
    r.Reset();
    ParseSavedOptions(u"a\r\nb\r\nc\r\n" + FormatSettingsText(saved) + u"\r\nふち:なし, -, -\r\n", r);
    EXPECT_EQ(r.sizeMode, saved.sizeMode);
    EXPECT_EQ(r.longEdge, saved.longEdge);
    EXPECT_EQ(r.fitWidth, saved.fitWidth);
    EXPECT_EQ(r.fitHeight, saved.fitHeight);
    EXPECT_EQ(r.maxKb, saved.maxKb);
  }
  EXPECT_EQ(FormatSettingsText(box).rfind(u"縮小率=1200x0以内, ", 0), 0u);

  struct Case {
    const char16_t* size;
    const char16_t* quality;
    int sizeMode, scale, longEdge, fitWidth, fitHeight, quality_, maxKb;
  };
  const OutputSettings reset = [] { OutputSettings s; s.Reset(); return s; }();
  const Case cases[] = {
      {u"縮小率=1/4", u"クオリティ=80", kSizeScale, 2, reset.longEdge, reset.fitWidth, reset.fitHeight, 2, 0},
      {u"縮小率=長辺800px", u"クオリティ=2000KB以下", kSizeLongEdge, reset.scale, 800, reset.fitWidth,
       reset.fitHeight, reset.quality, 2000},
      {u"縮小率=0x1080以内", u"クオリティ=10", kSizeFit, reset.scale, reset.longEdge, 0, 1080, 9, 0},
      // damaged: no number, zero, past 65500, both sides free, a stray tail,
      // a limit under 10 KB
      {u"縮小率=長辺px", u"クオリティ=9KB以下", kSizeScale, reset.scale, reset.longEdge, reset.fitWidth,
       reset.fitHeight, reset.quality, 0},
      {u"縮小率=長辺0px", u"クオリティ=KB以下", kSizeScale, reset.scale, reset.longEdge, reset.fitWidth,
       reset.fitHeight, reset.quality, 0},
      {u"縮小率=65501x10以内", u"クオリティ=500KB", kSizeScale, reset.scale, reset.longEdge, reset.fitWidth,
       reset.fitHeight, reset.quality, 0},
      {u"縮小率=0x0以内", u"クオリティ=-500KB以下", kSizeScale, reset.scale, reset.longEdge, reset.fitWidth,
       reset.fitHeight, reset.quality, 0},
      {u"縮小率=1200x900以内まで", u"クオリティ=99999999999KB以下", kSizeScale, reset.scale, reset.longEdge,
       reset.fitWidth, reset.fitHeight, reset.quality, 0},
  };
  for (const Case& c : cases) {
    OutputSettings r;
    r.Reset();
    ParseSavedOptions(std::u16string(u"a\r\nb\r\nc\r\n") + c.size +
                          u", カラー=ネガ, 00FF00, コントラスト=自動調整, ぼかし=なし, 回転・反転=なし, " + c.quality +
                          u"\r\nふち:なし, -, -\r\n",
                      r);
    const std::string what = Utf16ToUtf8(c.size) + " " + Utf16ToUtf8(c.quality);
    EXPECT_EQ(r.sizeMode, c.sizeMode) << what;
    EXPECT_EQ(r.scale, c.scale) << what;
    EXPECT_EQ(r.longEdge, c.longEdge) << what;
    EXPECT_EQ(r.fitWidth, c.fitWidth) << what;
    EXPECT_EQ(r.fitHeight, c.fitHeight) << what;
    EXPECT_EQ(r.quality, c.quality_) << what;
    EXPECT_EQ(r.maxKb, c.maxKb) << what;
    EXPECT_EQ(r.colorMode, kColorNegative) << what;  // the fields after it are still read
  }
}

TEST_F(HistoryFileTest, FilesThatAreNotHistoryLeaveTheResetValues) {
  OutputSettings changed;
  changed.scale = 3;
  changed.quality = 5;
  const std::string garbage[] = {
      std::string(),
      std::string("\xFF"),
      std::string("\n\0\n\0\n\0", 6),                    // three line feeds and nothing after
      std::string("\n\0\n\0\n\0,\0,", 10),               // an odd byte after a comma
      std::string(100001, '\n'),                         // line feeds in the high bytes too
      std::string("\x0A\x00\x0A\x00\x0A\x00\x3A\x00", 8),  // a colon, but no fields
  };
  for (const std::string& g : garbage) {
    ASSERT_TRUE(testing::WriteBytes(Slashed(HistoryFilePath(scratch.path())),
                                    std::vector<std::uint8_t>(g.begin(), g.end())));
    OutputSettings s = changed;
    LoadSavedOptions(scratch.path(), s);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.quality, 1);  // 90
    ReadViewMode(scratch.path(), s);
  }
  // A valid entry cut inside its settings line.
  SaveOptions(changed, {2011, 1, 1, 0, 0, 0});
  std::vector<std::uint8_t> bytes = testing::ReadBytes(Slashed(HistoryFilePath(scratch.path())));
  const std::size_t cut = Read().find(u"ぼかし") * 2 + 1;  // mid-unit, an odd length
  bytes.resize(cut);
  ASSERT_TRUE(testing::WriteBytes(Slashed(HistoryFilePath(scratch.path())), bytes));
  const OutputSettings s = Loaded();
  EXPECT_EQ(s.scale, 3);     // read before the cut
  EXPECT_EQ(s.quality, 1);   // after it: the reset 90
}

// A program folder nobody can write to (tests run as root, whom mode bits do
// not stop; below a regular file no one can create anything): every
// operation skips what it cannot do, without a trace.
TEST_F(HistoryFileTest, AProgramFolderThatCannotBeWrittenFailsEveryOperationSilently) {
  ASSERT_TRUE(testing::WriteBytes(scratch.File(u"KorvaneResize.exe"), {'M', 'Z'}));
  const std::u16string appFolder = scratch.path() + u"\\KorvaneResize.exe\\";
  OutputSettings s;
  s.scale = 3;
  s.compactView = 1;
  EXPECT_FALSE(PrependHistoryEntry(appFolder, s, 1, 1, false, std::u16string(u"C:\\"), {2011, 1, 1, 0, 0, 0}));
  WriteViewLetter(appFolder, true);
  ReadViewMode(appFolder, s);
  EXPECT_TRUE(s.compactView);
  LoadSavedOptions(appFolder, s);
  EXPECT_EQ(s.scale, 1);  // the reset values
  EXPECT_EQ(testing::ReadBytes(scratch.File(u"KorvaneResize.exe")), (std::vector<std::uint8_t>{'M', 'Z'}));
}

TEST_F(HistoryFileTest, SwitchingViewChangesOnlyTheLastCharacter) {
  WriteViewLetter(scratch.path(), false);
  SaveOptions(OutputSettings{}, {2011, 1, 1, 0, 0, 0});
  const std::u16string before = Read();
  for (int second : {0, 7, 24, 59}) {
    clockNow.second = second;
    WriteViewLetter(scratch.path(), true);
    const std::u16string after = Read();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, after.size() - 1), before.substr(0, before.size() - 1));
    EXPECT_EQ(after.back() & 1, 1);
    OutputSettings s;
    ReadViewMode(scratch.path(), s);
    EXPECT_TRUE(s.compactView);
  }
  EXPECT_EQ(ViewLetter(true, 24), u'Y');
  EXPECT_EQ(ViewLetter(false, 24), u'Z');
  EXPECT_EQ(ViewLetter(false, 25), u'B');
  EXPECT_EQ(ViewLetter(true, 1), u'C');
}

// A write that finds another program's writer under way (the command-line
// tool), or the file held by another holder (an editor, on Windows), waits a
// moment for it rather than dropping the entry; within the process the
// writes take turns.
TEST_F(HistoryFileTest, WritesWaitBrieflyForAHolderAndTakeTurns) {
  WriteViewLetter(scratch.path(), false);
  std::atomic<int> holding{0};  // 1: held, -1: could not be had
  platform::Thread release;
  ASSERT_TRUE(release.Start([&] {
    const platform::WriterTurn turn = platform::TakeWriterTurn(scratch.path(), 0);
    bool created = false;
    const platform::File holder = platform::OpenOrCreateForUpdate(HistoryFilePath(scratch.path()), &created);
    holding = turn.IsHeld() && holder.IsOpen() ? 1 : -1;
    platform::SleepMilliseconds(300);
  }));
  while (holding == 0) platform::SleepMilliseconds(1);
  ASSERT_EQ(holding, 1);
  const std::uint32_t start = platform::QueryTickCount();
  SaveOptions(OutputSettings{}, {2011, 1, 1, 0, 0, 0});
  EXPECT_GE(platform::QueryTickCount() - start, 200u);  // it waited
  release.Join();
  EXPECT_NE(Read().find(kDefaultsEntry), std::u16string::npos);

  // Entries from two threads at once: both whole, one above the other.
  platform::Thread other;
  ASSERT_TRUE(other.Start([&] { SaveOptions(OutputSettings{}, {2012, 1, 1, 0, 0, 0}); }));
  SaveOptions(OutputSettings{}, {2013, 1, 1, 0, 0, 0});
  other.Join();
  const std::u16string text = Read();
  for (const char16_t* stamp : {u"2011/01/01", u"2012/01/01", u"2013/01/01"})
    EXPECT_NE(text.find(stamp), std::u16string::npos);
  EXPECT_EQ(text.find(u"\xFEFF", 1), std::u16string::npos);
}

// The letter an entry ends with is the view mode when the entry is written,
// not the one of the options it logs.
TEST_F(HistoryFileTest, AnEntrysLetterTakesTheViewModeOfTheMomentItIsWritten) {
  OutputSettings largeAtStart;
  largeAtStart.compactView = 0;
  ASSERT_TRUE(PrependHistoryEntry(scratch.path(), largeAtStart, 1, 1, true, std::u16string(u"C:\\p\\"),
                                  {2011, 1, 1, 0, 0, 0}, [] { return true; }));
  EXPECT_EQ(Read().back() & 1, 1);
  OutputSettings s;
  ReadViewMode(scratch.path(), s);
  EXPECT_TRUE(s.compactView);
}

TEST_F(HistoryFileTest, ViewModeIgnoresATrailingOddByteAndEmptyFiles) {
  OutputSettings s;
  s.compactView = 1;
  ReadViewMode(scratch.path(), s);  // missing
  EXPECT_TRUE(s.compactView);
  ASSERT_TRUE(testing::WriteBytes(Slashed(HistoryFilePath(scratch.path())), {}));
  ReadViewMode(scratch.path(), s);
  EXPECT_TRUE(s.compactView);
  ASSERT_TRUE(testing::WriteBytes(Slashed(HistoryFilePath(scratch.path())), {'B', 0, 'C'}));
  ReadViewMode(scratch.path(), s);
  EXPECT_FALSE(s.compactView);
  // A one-byte file still gets a letter written over it.
  WriteViewLetter(scratch.path(), true);
  EXPECT_EQ(testing::ReadBytes(Slashed(HistoryFilePath(scratch.path()))),
            (std::vector<std::uint8_t>{'I', 0, 'C'}));
}

TEST(ParseHexColor, SixHexDigitsOrWhite) {
  struct Case {
    const char16_t* text;
    std::uint32_t value;
  };
  const Case cases[] = {{u"FF0000", 0xFF0000}, {u"00ff7f", 0x00FF7F}, {u"000000", 0},
                        {u"FFFFF", 0xFFFFFF},  {u"1234567", 0xFFFFFF}, {u"12345G", 0xFFFFFF},
                        {u"", 0xFFFFFF},       {u" 12345", 0xFFFFFF},  {u"１２３４５６", 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(ParseHexColor(c.text), c.value);
}

}  // namespace
}  // namespace korvane
