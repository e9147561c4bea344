#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/hand_over.h"
#include "batch/batch_worker.h"
#include "batch/result_report.h"
#include "batch/win32/processing_dialog.h"
#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "resource_ids.h"
#include "support/platform_hooks.h"
#include "ui/modal_script.h"
#include "ui/text_fit.h"
#include "ui/ui_fixture.h"
#include "win32/wide_text.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

class DropTest : public MainWindowTest {
 protected:
  std::u16string Jpeg(const std::u16string& name, int width = 64, int height = 48) {
    FixtureOptions o;
    o.width = width;
    o.height = height;
    const std::u16string path = scratch_.MakeSubfolder(u"src") + u"\\" + name;
    EXPECT_TRUE(WriteBytes(path, MakeJpeg(o)));
    return path;
  }
  void Drop(const std::vector<std::u16string>& paths) {
    SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }
  // Drops large photos named PREFIX0.jpg, PREFIX1.jpg ... at 1/1, enough
  // that some are still to start when the dialog first shows entry 2 however
  // many run at once, and cancels from the dialog (button or Esc) then.
  void DropAndCancel(char16_t prefix, bool esc);
  int dropped_ = 0;
};

TEST_F(DropTest, ADropBecomesOneBatchWithReportAndHistory) {
  ASSERT_NE(Open(), nullptr);
  Command(IDM_SCALE_4);
  const std::vector<std::u16string> paths = {Jpeg(u"a.jpg"), scratch_.MakeSubfolder(u"src\\album"),
                                             Jpeg(u"b.JPG"), Jpeg(u"notes.txt")};
  Drop(paths);
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "a.jpg"));
  EXPECT_TRUE(fs::exists(folders[0] / "b.JPG"));
  const std::u16string report = ReadUtf16File((folders[0] / u"出力結果.txt").u16string());
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], u'\xFEFF');
  EXPECT_NE(report.find(u"64 x 48 -> 16 x 12"), std::u16string::npos);
  EXPECT_NE(report.find(u"\tFOLDER"), std::u16string::npos);
  EXPECT_NE(report.find(u"UNSUPPORTED FILE"), std::u16string::npos);
  const std::u16string history = ReadUtf16File(HistoryFilePath(folder()));
  EXPECT_NE(history.find(u"2/4"), std::u16string::npos) << std::string(history.begin(), history.end());
  EXPECT_EQ(ProcessingDialogWindow(), nullptr);
}

// The most natural first drop, a folder of folders: its photos come out in
// the same folders, listed by their paths, same names apart; a junction
// back up (where the system makes one) is not followed.
TEST_F(DropTest, ADroppedFolderConvertsItsPhotosIntoTheSameFolders) {
  ASSERT_NE(Open(), nullptr);
  const std::u16string trip = scratch_.MakeSubfolder(u"src\\旅行2024");
  scratch_.MakeSubfolder(u"src\\旅行2024\\day1");
  scratch_.MakeSubfolder(u"src\\旅行2024\\day2");
  for (const char16_t* name : {u"IMG_0001.jpg", u"day1\\IMG_0001.jpg", u"day2\\IMG_0002.JPG"}) {
    FixtureOptions o;
    ASSERT_TRUE(WriteBytes(trip + u"\\" + name, MakeJpeg(o)));
  }
  ASSERT_TRUE(WriteBytes(trip + u"\\day1\\IMG_0001.xmp", {'x'}));
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(trip), fs::path(trip + u"\\day2\\loop"), ignored);
  Drop({trip});
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  for (const char16_t* name : {u"旅行2024/IMG_0001.jpg", u"旅行2024/day1/IMG_0001.jpg", u"旅行2024/day2/IMG_0002.JPG"})
    EXPECT_TRUE(fs::exists(folders[0] / name));
  const std::u16string report = ReadUtf16File((folders[0] / u"出力結果.txt").u16string());
  EXPECT_NE(report.find(u"   ファイル数:3\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"\r\n旅行2024\\IMG_0001.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"旅行2024\\day1\\IMG_0001.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"旅行2024\\day2\\IMG_0002.JPG\r\n\t64 x 48 -> 32 x 24\r\n\r\n"),
            std::u16string::npos);
  EXPECT_EQ(report.find(u"xmp"), std::u16string::npos);
  EXPECT_NE(ReadUtf16File(HistoryFilePath(folder())).find(u"画像数 3/3"), std::u16string::npos);
}

// The other formats in a drop: a HEIC beside a PNG, each giving a .jpg of
// its stem.
TEST_F(DropTest, AHeicAndAPngDroppedTogetherGiveJpegs) {
  ASSERT_NE(Open(), nullptr);
  const std::u16string src = scratch_.MakeSubfolder(u"src");
  const std::string fixtures = KORVANE_HEIF_FIXTURES_DIR;
  const std::u16string heic = src + u"\\IMG_0001.HEIC", png = src + u"\\IMG_0002.png";
  ASSERT_TRUE(WriteBytes(heic, ReadBytes(Utf8ToUtf16(fixtures + "/plain.heic"))));
  ASSERT_TRUE(WriteBytes(png, ReadBytes(Utf8ToUtf16(fixtures + "/rgb.png"))));
  Drop({heic, png});
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "IMG_0001.jpg"));
  EXPECT_TRUE(fs::exists(folders[0] / "IMG_0002.jpg"));
  const std::u16string report = ReadUtf16File((folders[0] / u"出力結果.txt").u16string());
  EXPECT_NE(report.find(u"40 x 24 -> "), std::u16string::npos) << Utf16ToUtf8(report);
  EXPECT_NE(ReadUtf16File(HistoryFilePath(folder())).find(u"2/2"), std::u16string::npos);
}

// What the processing dialog showed when it was cancelled.
struct DialogView {
  std::wstring index, total, file, summary, title;
  std::vector<std::string> clipped;  // its texts that were cut or wrapped
};
DialogView seen;

// The photo of the entry the dialog showed: the earliest still under way.
std::string ShownPhoto(char prefix) { return prefix + std::to_string(std::stoi(seen.index) - 1) + ".jpg"; }

// The summary with the longest label of each option it names (full-width
// letters counted twice): the worst case for the field's room.
std::wstring LongestSummary() {
  const auto columns = [](const char16_t* label) {
    int n = 0;
    for (const char16_t* c = label; *c != 0; ++c) n += *c >= 0x2E80 ? 2 : 1;
    return n;
  };
  const auto longest = [&](const char16_t* (*label)(int), int count) {
    int best = 0;
    for (int v = 1; v < count; ++v)
      if (columns(label(v)) > columns(label(best))) best = v;
    return best;
  };
  OutputSettings s;
  s.colorMode = longest(ColorModeLabel, kColorModeCount);
  s.contrast = longest(ContrastLabel, kContrastModeCount);
  s.blur = longest(BlurLabel, kBlurModeCount);
  s.rotation = longest(RotationLabel, kRotationModeCount);
  return Wide(ProgressSummaryText(s));
}

// Presses "中断" (or Esc) in the processing dialog once it shows entry 2 or later.
HWND cancelTarget = nullptr;
bool cancelWithEsc = false;
void CALLBACK CancelAtSecondEntry(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = ProcessingDialogWindow();
  if (dialog == nullptr) return;
  const std::wstring index = ControlText(dialog, IDC_PROGRESS_INDEX);
  if (index.empty() || index == L"0" || index == L"1") return;
  KillTimer(nullptr, timer);
  wchar_t title[64] = {};
  GetWindowTextW(dialog, title, 64);
  seen = {ControlText(dialog, IDC_PROGRESS_INDEX), ControlText(dialog, IDC_PROGRESS_TOTAL),
          ControlText(dialog, IDC_PROGRESS_FILE), ControlText(dialog, IDC_PROGRESS_SUMMARY), title,
          {}};
  // Checked, and shown, with the longest texts its fields can get.
  SetDlgItemTextW(dialog, IDC_PROGRESS_SUMMARY, LongestSummary().c_str());
  SetDlgItemTextW(dialog, IDC_PROGRESS_INDEX, L"99999");
  SetDlgItemTextW(dialog, IDC_PROGRESS_TOTAL, L"/99999");
  UpdateWindow(dialog);
  seen.clipped = ClippedTexts(dialog);
  SaveScreenshot(cancelWithEsc ? "processing-esc" : "processing");
  HWND button = GetDlgItem(dialog, IDCANCEL);
  if (cancelWithEsc) {
    PostMessageW(button, WM_KEYDOWN, VK_ESCAPE, 0);
  } else {
    SendMessageW(button, BM_CLICK, 0, 0);
  }
  cancelTarget = dialog;
}

void DropTest::DropAndCancel(char16_t prefix, bool esc) {
  Command(IDM_SCALE_1);
  std::vector<std::u16string> paths;
  // Enough photos that some are still to start however late the timer below
  // sees entry 2 on a busy machine (a cancel after every entry has started
  // ends the batch as a complete one).
  dropped_ = 2 * static_cast<int>(DefaultBatchJobs()) + 12;
  for (int i = 0; i < dropped_; ++i) {
    const std::string name = static_cast<char>(prefix) + std::to_string(i) + ".jpg";
    paths.push_back(Jpeg(std::u16string(name.begin(), name.end()), 3000, 2000));
  }
  cancelWithEsc = esc;
  cancelTarget = nullptr;
  SetTimer(nullptr, 0, 20, CancelAtSecondEntry);
  Drop(paths);
}

TEST_F(DropTest, CancelClosesTheDialogAndTheReportSaysSo) {
  for (bool esc : {false, true}) {
    ASSERT_NE(Open(), nullptr);
    DropAndCancel(u'p', esc);
    // Esc pressed twice: the second, right after the dialog closed, reaches
    // the main window and leaves it open.
    const DWORD closedAt = GetTickCount();
    if (esc) {
      Key(VK_ESCAPE);
      const bool soon = GetTickCount() - closedAt < 900;  // a slow machine proves nothing
      if (soon) {
        EXPECT_TRUE(IsWindow(window_));
      }
    }
    EXPECT_NE(cancelTarget, nullptr);
    EXPECT_FALSE(IsWindow(cancelTarget));  // closed while the worker finishes
    ASSERT_FALSE(seen.index.empty());
    EXPECT_GE(std::stoi(seen.index), 2);
    EXPECT_LT(std::stoi(seen.index), dropped_);  // the last entry cannot be cancelled
    EXPECT_EQ(seen.total, L"/" + std::to_wstring(dropped_));
    EXPECT_EQ(seen.file.rfind(L"p", 0), 0u);  // the worker writes the name right after the index
    EXPECT_EQ(seen.summary.rfind(L"1/1\n90\n", 0), 0u) << seen.summary.size();  // the reset quality
    EXPECT_TRUE(std::regex_match(seen.title, std::wregex(L"Processing\\.{0,10}")));
    for (const std::string& misfit : seen.clipped) ADD_FAILURE() << misfit;
    WaitForRunningBatch();
    const auto folders = OutputFolders(folder());
    ASSERT_EQ(folders.size(), 1u);
    const std::u16string report = ReadUtf16File((folders[0] / u"出力結果.txt").u16string());
    EXPECT_NE(report.find(u"---------- 処理が中断されました -----------"), std::u16string::npos);
    // The entries under way were finished; no entry started after the cancel.
    const std::string shown = ShownPhoto('p'), last = "p" + std::to_string(dropped_ - 1) + ".jpg";
    EXPECT_NE(report.find(std::u16string(shown.begin(), shown.end())), std::u16string::npos);
    EXPECT_EQ(report.find(std::u16string(last.begin(), last.end())), std::u16string::npos);
    if (esc) {  // a later Esc ends the program as ever
      while (GetTickCount() - closedAt < 1100) Sleep(50);
      Key(VK_ESCAPE);
      EXPECT_FALSE(IsWindow(window_));
    }
    Close();
    fs::remove_all(folders[0]);
  }
}

// A clock a second further on at every reading, so that batches started one
// right after the other get folders of their own.
platform::LocalTime TickingClock() {
  static int n = 0;
  ++n;
  return {2030, 1, 2, 3, n / 60 % 60, n % 60};
}

// The summary names a size in pixels and a file-size limit as they are chosen.
std::wstring summaryShown;
void CALLBACK ReadSummary(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = ProcessingDialogWindow();
  if (dialog == nullptr || ControlText(dialog, IDC_PROGRESS_INDEX) == L"0") return;
  KillTimer(nullptr, timer);
  summaryShown = ControlText(dialog, IDC_PROGRESS_SUMMARY);
  SaveScreenshot("processing-fit-limit");
}

TEST_F(DropTest, TheSummaryShowsABoxAndALimit) {
  ASSERT_NE(Open(), nullptr);
  OutputSettings& s = appState.currentSettings;
  s.sizeMode = kSizeFit;
  s.fitWidth = 1200;
  s.fitHeight = 900;
  s.maxKb = 750;
  summaryShown.clear();
  SetTimer(nullptr, 0, 20, ReadSummary);
  Drop({Jpeg(u"a.jpg", 3000, 2000), Jpeg(u"b.jpg", 3000, 2000)});
  WaitForRunningBatch();
  EXPECT_EQ(summaryShown.rfind(L"1200×900以内\n750KB以下\n", 0), 0u) << summaryShown.size();
}

// Long edge and a file-size limit from their menu items, on a portrait photo
// of noise (a gradient fits any limit at quality 100): the file is 640 on its
// long side, within the limit, and its report line names the quality found.
TEST_F(DropTest, ALongEdgeAndALimitFromTheMenuShapeTheFile) {
  ASSERT_NE(Open(), nullptr);
  Command(IDM_LONG_EDGE_640);
  Command(IDM_MAX_KB_200);
  FixtureOptions o;
  o.width = 900;
  o.height = 1500;
  o.noiseSeed = 12345;
  const std::u16string path = scratch_.MakeSubfolder(u"src") + u"\\noise.jpg";
  ASSERT_TRUE(WriteBytes(path, MakeJpeg(o)));
  Drop({path});
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  const std::vector<std::uint8_t> out = ReadBytes((folders[0] / "noise.jpg").u16string());
  EXPECT_LE(out.size(), 200u * 1024u);
  const DecodedJpeg d = DecodeJpeg(out);
  EXPECT_EQ(d.width, 384);
  EXPECT_EQ(d.height, 640);
  const std::string report = Utf16ToUtf8(ReadUtf16File((folders[0] / u"出力結果.txt").u16string()));
  std::smatch m;
  const std::regex line("noise\\.jpg\r\n\t900 x 1500 -> 384 x 640 \\(quality ([0-9]+)\\)\r\n");
  ASSERT_TRUE(std::regex_search(report, m, line)) << report;
  const int quality = std::stoi(m[1].str());
  EXPECT_GE(quality, 1);
  EXPECT_LT(quality, 100) << "the limit did not bite";
}

TEST_F(DropTest, ADropWhileACancelledBatchFinishesWaitsForIt) {
  const ScopedClock ticking(TickingClock);
  ASSERT_NE(Open(), nullptr);
  DropAndCancel(u'q', false);  // its worker is still converting the entry under way
  ASSERT_NE(cancelTarget, nullptr);
  Drop({Jpeg(u"after.jpg")});
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 2u);
  int cancelled = 0, whole = 0;
  for (const auto& f : folders) {
    const std::u16string report = ReadUtf16File((f / u"出力結果.txt").u16string());
    if (report.find(u"処理が中断されました") != std::u16string::npos) {
      ++cancelled;
      EXPECT_TRUE(fs::exists(f / ShownPhoto('q')));  // not cut short
    } else {
      ++whole;
      EXPECT_TRUE(fs::exists(f / "after.jpg"));
    }
  }
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(whole, 1);
}

// A batch whose entry cannot go into the history file (here a read-only
// one) tells its launcher once it has ended, on the interface thread; a
// batch whose entry went in does not.
int historyNotWrittenCalls = 0;
DWORD historyNotWrittenThread = 0;

TEST_F(DropTest, ABatchWithoutItsHistoryEntryTellsItsLauncher) {
  const ScopedClock ticking(TickingClock);
  ASSERT_NE(Open(), nullptr);
  BatchLaunch launch = BatchLaunchFrom(window_);
  launch.historyNotWritten = [] {
    ++historyNotWrittenCalls;
    historyNotWrittenThread = GetCurrentThreadId();
  };
  RunBatchWithProgress(launch, DropList::FromPaths({Jpeg(u"a.jpg")}));
  WaitForRunningBatch();
  EXPECT_EQ(historyNotWrittenCalls, 0);
  const std::wstring history = Wide(HistoryFilePath(folder()));
  ASSERT_TRUE(SetFileAttributesW(history.c_str(), FILE_ATTRIBUTE_READONLY));
  RunBatchWithProgress(launch, DropList::FromPaths({Jpeg(u"b.jpg")}));
  WaitForRunningBatch();
  SetFileAttributesW(history.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(historyNotWrittenCalls, 1);
  EXPECT_EQ(historyNotWrittenThread, GetCurrentThreadId());
  EXPECT_EQ(OutputFolders(folder()).size(), 2u);
}

// A batch stopped by a full disk (the file layer's simulated limit) tells
// its launcher once, on the interface thread, with its output folder; the
// next batch, with room again, does not.
int diskFullCalls = 0;
DWORD diskFullThread = 0;
std::u16string diskFullFolder;

TEST_F(DropTest, ABatchStoppedByAFullDiskTellsItsLauncherOnce) {
  const ScopedClock ticking(TickingClock);
  ASSERT_NE(Open(), nullptr);
  appState.currentSettings.quality = 0;  // 100: the big photo's output passes the limit
  BatchLaunch launch = BatchLaunchFrom(window_);
  launch.historyNotWritten = [] {};
  launch.diskFull = [](const std::u16string& outputFolder) {
    ++diskFullCalls;
    diskFullThread = GetCurrentThreadId();
    diskFullFolder = outputFolder;
  };
  const std::vector<std::u16string> files = {Jpeg(u"big.jpg", 1600, 1200), Jpeg(u"a.jpg")};
  {
    const ScopedFileSizeLimit limit(48 * 1024);
    RunBatchWithProgress(launch, DropList::FromPaths(files));
    WaitForRunningBatch();
  }
  EXPECT_EQ(diskFullCalls, 1);
  EXPECT_EQ(diskFullThread, GetCurrentThreadId());
  const std::vector<fs::path> folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(fs::path(diskFullFolder).filename(), folders[0].filename());
  const std::u16string report = ReadUtf16File((folders[0] / u"出力結果.txt").u16string());
  EXPECT_NE(report.find(u"ディスクがいっぱいのため処理が中断されました"), std::u16string::npos);

  RunBatchWithProgress(launch, DropList::FromPaths({Jpeg(u"c.jpg")}));
  WaitForRunningBatch();
  EXPECT_EQ(diskFullCalls, 1);
}

// After "中断" the window works again while the worker finishes its file: a
// view change then is what the history file keeps, not the view the batch
// started with.
TEST_F(DropTest, AViewChangeDuringACancelledBatchsTailIsKept) {
  ASSERT_NE(Open(), nullptr);
  DropAndCancel(u's', false);
  ASSERT_NE(cancelTarget, nullptr);
  ASSERT_FALSE(appState.currentSettings.compactView);
  Command(IDM_VIEW_COMPACT);  // while the worker still converts
  WaitForRunningBatch();
  const std::u16string history = ReadUtf16File(HistoryFilePath(folder()));
  ASSERT_NE(history.find(u"処理が中断されました"), std::u16string::npos);
  EXPECT_EQ(history.back() & 1, 1) << "the letter of the large view";
  OutputSettings s;
  ReadViewMode(folder(), s);
  EXPECT_TRUE(s.compactView);
}

TEST_F(DropTest, ExitRightAfterACancelStillCompletesTheHistoryEntry) {
  ASSERT_NE(Open(), nullptr);
  DropAndCancel(u'r', true);
  ASSERT_NE(cancelTarget, nullptr);
  Key(VK_ESCAPE);  // the window goes; the program then waits for the worker
  Close();
  const std::u16string history = ReadUtf16File(HistoryFilePath(folder()));
  EXPECT_NE(history.find(u"処理が中断されました"), std::u16string::npos);
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  const DecodedJpeg d = DecodeJpeg(ReadBytes((folders[0] / ShownPhoto('r')).u16string()));
  EXPECT_EQ(d.width, 3000);  // the file under way was written whole
}

}  // namespace
}  // namespace korvane::testing
