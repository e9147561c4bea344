// The end of a batch as the processing dialog shows it: a batch with
// failures stays open with its counts, the first reasons and buttons, the
// progress bar full and the taskbar button red; a fully good one closes by
// itself as before.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/win32/processing_dialog.h"
#include "batch/win32/taskbar_button.h"
#include "platform/text.h"
#include "resource_ids.h"
#include "ui/modal_script.h"
#include "ui/ui_fixture.h"
#include "win32/wide_text.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// Records the progress states and values the program sets on the button.
class FakeTaskbar : public ITaskbarList3 {
 public:
  std::vector<TBPFLAG> states;
  ULONGLONG lastDone = 0, lastTotal = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG done, ULONGLONG total) override {
    lastDone = done;
    lastTotal = total;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG state) override {
    if (states.empty() || states.back() != state) states.push_back(state);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }
};

// What the dialog showed at its end, before the test closed it.
struct EndView {
  bool shown = false;
  std::wstring title, summary;
  bool buttonsShown = false, cancelHidden = false;
  int barPosition = -1, barRange = -1;
};
EndView end;

void CALLBACK ReadAndCloseEnd(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!ProcessingDialogShowsEnd()) return;
  KillTimer(nullptr, timer);
  HWND d = ProcessingDialogWindow();
  wchar_t title[64] = {};
  GetWindowTextW(d, title, 64);
  HWND bar = GetDlgItem(d, IDC_PROGRESS_BAR);
  end = {true, title, ControlText(d, IDC_END_SUMMARY),
         IsWindowVisible(GetDlgItem(d, IDC_END_OPEN_REPORT)) && IsWindowVisible(GetDlgItem(d, IDC_END_OPEN_FOLDER)) &&
             IsWindowVisible(GetDlgItem(d, IDC_END_CLOSE)),
         !IsWindowVisible(GetDlgItem(d, IDCANCEL)), static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)),
         static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0))};
  SaveScreenshot("processing-end-failures");
  PostMessageW(GetDlgItem(d, IDC_END_CLOSE), BM_CLICK, 0, 0);
}

class BatchEndTest : public MainWindowTest {
 protected:
  void TearDown() override {
    DetachTaskbarButton();
    MainWindowTest::TearDown();
  }
  std::u16string File(const std::u16string& name, std::vector<std::uint8_t> bytes) {
    const std::u16string path = scratch_.MakeSubfolder(u"src") + u"\\" + name;
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }
  void Drop(const std::vector<std::u16string>& paths) {
    SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }
  FakeTaskbar taskbar_;
};

TEST_F(BatchEndTest, FailuresKeepTheDialogOpenWithCountsReasonsAndButtons) {
  ASSERT_NE(Open(), nullptr);
  AttachTaskbarButton(&taskbar_);
  closeBatchEnds = false;
  end = {};
  SetTimer(nullptr, 0, 30, ReadAndCloseEnd);
  Drop({File(u"good.jpg", MakeJpeg(FixtureOptions{})), File(u"broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}),
        File(u"notes.txt", {'x'})});
  EXPECT_EQ(ProcessingDialogWindow(), nullptr);  // closed by its button
  ASSERT_TRUE(end.shown);
  EXPECT_EQ(end.title, L"処理結果");
  EXPECT_EQ(end.summary.rfind(L"1 件変換、2 件失敗しました。\n", 0), 0u) << Utf16ToUtf8(U16(end.summary));
  for (const wchar_t* part : {L"・broken.jpg\n", L"写真として読めません", L"・notes.txt\n", L"対応していない", L"出力結果.txt"})
    EXPECT_NE(end.summary.find(part), std::wstring::npos) << Utf16ToUtf8(U16(part));
  EXPECT_TRUE(end.buttonsShown);
  EXPECT_TRUE(end.cancelHidden);
  EXPECT_EQ(end.barRange, 3);
  EXPECT_EQ(end.barPosition, 3);
  // Red once a file failed, cleared when the dialog closed.
  ASSERT_GE(taskbar_.states.size(), 2u);
  EXPECT_EQ(taskbar_.states[taskbar_.states.size() - 2], TBPF_ERROR);
  EXPECT_EQ(taskbar_.states.back(), TBPF_NOPROGRESS);
  EXPECT_EQ(taskbar_.lastTotal, 3u);
}

// Every file converted: the dialog closes by itself, as it always has, and
// the button shows plain progress only.
TEST_F(BatchEndTest, AFullyGoodBatchEndsAsBefore) {
  ASSERT_NE(Open(), nullptr);
  AttachTaskbarButton(&taskbar_);
  closeBatchEnds = false;
  end = {};
  const UINT_PTR watch = SetTimer(nullptr, 0, 30, ReadAndCloseEnd);
  Drop({File(u"a.jpg", MakeJpeg(FixtureOptions{})), File(u"b.jpg", MakeJpeg(FixtureOptions{}))});
  KillTimer(nullptr, watch);
  EXPECT_EQ(ProcessingDialogWindow(), nullptr);
  EXPECT_FALSE(end.shown);
  EXPECT_EQ(taskbar_.states, (std::vector<TBPFLAG>{TBPF_NORMAL, TBPF_NOPROGRESS}));
  EXPECT_EQ(taskbar_.lastDone, 2u);
}

// The flashes the program asked for, and a window of the test's own that
// comes forward while a batch runs.
std::vector<HWND> flashed;
BOOL WINAPI RecordFlash(PFLASHWINFO info) {
  flashed.push_back(info->hwnd);
  return TRUE;
}
HWND other = nullptr;
void CALLBACK BringOtherForward(HWND, UINT, UINT_PTR timer, DWORD) {
  if (ProcessingDialogWindow() == nullptr) return;
  KillTimer(nullptr, timer);
  SetForegroundWindow(other);
}

// A batch that ends with the window in front does not flash its button; one
// that ends while another program's window is in front does, once.
TEST_F(BatchEndTest, ABatchEndingBehindAnotherWindowFlashesTheButton) {
  ASSERT_NE(Open(), nullptr);
  UseFlashCall(RecordFlash);
  flashed.clear();
  FixtureOptions big;
  big.width = 2000;
  big.height = 1500;
  const std::vector<std::uint8_t> photo = MakeJpeg(big);
  Drop({File(u"a.jpg", photo)});
  EXPECT_EQ(flashed, std::vector<HWND>{});
  other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  const UINT_PTR bring = SetTimer(nullptr, 0, 10, BringOtherForward);
  Drop({File(u"b.jpg", photo), File(u"c.jpg", photo), File(u"d.jpg", photo)});
  KillTimer(nullptr, bring);
  const HWND front = GetForegroundWindow();
  DestroyWindow(other);
  UseFlashCall(nullptr);
  EXPECT_EQ(front, other);
  EXPECT_EQ(flashed, std::vector<HWND>{window_});
}

}  // namespace
}  // namespace korvane::testing
