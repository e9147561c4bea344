/*
 * Runs the modal dialogs that tests open, whose loops would otherwise block the test thread. A
 * ModalScript queues steps, makes itself the one active script and starts a 20 ms thread timer;
 * each Tick finds the scriptable dialogs on the thread and hands the first unseen one to the next
 * step. A global test environment installs a CBT hook that cancels scriptable dialogs whenever no
 * script is active. The remaining helpers give steps the user's moves: buttons, combo box choices,
 * clicks, text, shown colours and the colour dialog.
 */
#include "ui/modal_script.h"

#include <colordlg.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_state.h"
#include "resource_ids.h"
#include "win32/scoped_win.h"

namespace korvane::testing {
namespace {

// The colour dialog and this program's option dialogs; not the processing
// dialog, which closes by itself, nor message boxes.
bool IsScriptable(HWND d) {
  // Each option dialog is recognised by a control that the program's other dialogs lack.
  return IsColorDialog(d) || GetDlgItem(d, IDC_OPT_SCALE) != nullptr || GetDlgItem(d, IDC_ABOUT_NOTICE) != nullptr ||
         GetDlgItem(d, IDC_OS_OUTLINE_LEVEL) != nullptr || GetDlgItem(d, IDC_FIT_WIDTH) != nullptr ||
         GetDlgItem(d, IDC_FILE_SIZE_KB) != nullptr;
}

// Keeps visible, enabled dialogs only, so the owner of a nested dialog, being disabled, is left
// out.
BOOL CALLBACK Collect(HWND w, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(w) && IsWindowEnabled(w))
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
  return TRUE;
}

LRESULT CALLBACK CancelUnscripted(int code, WPARAM wParam, LPARAM lParam) {
  // Activation comes before the dialog's loop runs, so the posted cancel is read as soon as the
  // dialog starts taking messages.
  if (code == HCBT_ACTIVATE && ModalScript::active == nullptr) {
    HWND d = reinterpret_cast<HWND>(wParam);
    if (IsScriptable(d)) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class UnscriptedDialogs : public ::testing::Environment {
 public:
  // The hook covers only this thread, so the module handle can be null.
  void SetUp() override { hook_ = SetWindowsHookExW(WH_CBT, CancelUnscripted, nullptr, GetCurrentThreadId()); }
  void TearDown() override { UnhookWindowsHookEx(hook_); }

 private:
  HHOOK hook_ = nullptr;
};
::testing::Environment* const unscriptedDialogs = ::testing::AddGlobalTestEnvironment(new UnscriptedDialogs);

// The centre in screen coordinates.
POINT CentreOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// Becomes the one active script, replacing any other; the steps run in order, one per dialog.
ModalScript::ModalScript(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
  active = this;
  timer_ = SetTimer(nullptr, 0, 20, Tick);
}

ModalScript::~ModalScript() {
  KillTimer(nullptr, timer_);
  active = nullptr;
  // Steps left over mean that dialogs the test scripted never opened.
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted dialog(s) never opened";
}

// Runs re-entrantly when a step opens a nested dialog: the owner is disabled
// then, so only the new dialog is found.
void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  ModalScript* s = active;
  if (s == nullptr) return;
  // Dropping closed dialogs keeps seen_ small and keeps a new dialog that reuses an old handle
  // from being skipped.
  s->seen_.erase(std::remove_if(s->seen_.begin(), s->seen_.end(), [](HWND w) { return !IsWindow(w); }),
                 s->seen_.end());
  std::vector<HWND> open;
  EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&open));
  for (HWND d : open) {
    // Each dialog is handed to a step once, on the first tick that finds it.
    if (!IsScriptable(d) || std::find(s->seen_.begin(), s->seen_.end(), d) != s->seen_.end()) continue;
    s->seen_.push_back(d);
    if (s->steps_.empty()) {
      ADD_FAILURE() << "a dialog opened that the test did not expect";
      // An extra dialog is reported and cancelled, so the test still returns.
      PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    Step step = std::move(s->steps_.front());
    // The step is taken off before it runs, so a nested dialog it opens is given the step after
    // it.
    s->steps_.pop_front();
    step(d);
    // At most one dialog is handled per tick.
    return;
  }
}

// COLOR_RED is the red edit box of the common colour dialog.
bool IsColorDialog(HWND d) { return GetDlgItem(d, COLOR_RED) != nullptr; }

void Press(HWND d, int id) {
  // Sends the button's BN_CLICKED straight to the dialog procedure, whereas Click below has the
  // button itself process BM_CLICK.
  SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

void Click(HWND d, int id) { SendDlgItemMessageW(d, id, BM_CLICK, 0, 0); }

bool IsChecked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

void Choose(HWND d, int list, int index) {
  const LPARAM box = reinterpret_cast<LPARAM>(GetDlgItem(d, list));
  // CB_SETCURSEL sends no notification of its own, so the notifications of a user's choice are
  // sent around it.
  SendMessageW(d, WM_COMMAND, MAKEWPARAM(list, CBN_DROPDOWN), box);
  SendDlgItemMessageW(d, list, CB_SETCURSEL, index, 0);
  for (const WORD code : {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}) SendMessageW(d, WM_COMMAND, MAKEWPARAM(list, code), box);
}

int Selected(HWND d, int list) { return static_cast<int>(SendDlgItemMessageW(d, list, CB_GETCURSEL, 0, 0)); }

std::wstring ItemText(HWND d, int list, int index) {
  wchar_t text[64] = {};
  SendDlgItemMessageW(d, list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring ControlText(HWND d, int id) {
  wchar_t text[400] = {};
  GetDlgItemTextW(d, id, text, 400);
  return text;
}

void ClickAt(HWND d, int control) {
  POINT p = CentreOf(GetDlgItem(d, control));
  ScreenToClient(d, &p);
  // Sent to the dialog at the control's centre, in the dialog's client coordinates, for handlers
  // that act on clicks there.
  SendMessageW(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(d, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

COLORREF ColourShownAt(HWND d, int control) {
  // Any pending paint is finished first, so that the pixel read shows the current colour.
  UpdateWindow(d);
  POINT p = CentreOf(GetDlgItem(d, control));
  ScreenToClient(d, &p);
  const WindowDC dc(d);
  return GetPixel(dc.get(), p.x, p.y);
}

bool MainWindowWaitsForRepaint() {
  RECT r{};
  // True while part of the main window is still waiting to be repainted.
  return GetUpdateRect(appState.mainWindow, &r, FALSE) != FALSE;
}

COLORREF ShownColour(HWND d) {
  Press(d, COLOR_MIX);  // the full dialog, with the boxes
  return RGB(GetDlgItemInt(d, COLOR_RED, nullptr, FALSE), GetDlgItemInt(d, COLOR_GREEN, nullptr, FALSE),
             GetDlgItemInt(d, COLOR_BLUE, nullptr, FALSE));
}

Step CancelColour(COLORREF* startedFrom) {
  return [startedFrom](HWND d) {
    EXPECT_TRUE(IsColorDialog(d));
    // The colour the dialog opened with is recorded before cancelling, when the caller asks for
    // it.
    if (startedFrom != nullptr) *startedFrom = ShownColour(d);
    Press(d, IDCANCEL);
  };
}

Step PickColour(COLORREF c, bool addToCustom, COLORREF* startedFrom) {
  return [=](HWND d) {
    EXPECT_TRUE(IsColorDialog(d));
    const COLORREF start = ShownColour(d);
    if (startedFrom != nullptr) *startedFrom = start;
    // Typing into the red, green and blue boxes sets the dialog's colour; adding to the custom
    // colours, when asked, comes before OK.
    SetDlgItemInt(d, COLOR_RED, GetRValue(c), FALSE);
    SetDlgItemInt(d, COLOR_GREEN, GetGValue(c), FALSE);
    SetDlgItemInt(d, COLOR_BLUE, GetBValue(c), FALSE);
    if (addToCustom) Press(d, COLOR_ADD);
    Press(d, IDOK);
  };
}

bool Holds(const CustomColors& list, COLORREF c) { return std::find(list.begin(), list.end(), c) != list.end(); }

}  // namespace korvane::testing
