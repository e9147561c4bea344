// The ways in without a mouse: Ctrl+O through the system's file dialog, the
// Send To shortcut, and the option dialogs' mnemonics.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "batch/win32/processing_dialog.h"
#include "platform/text.h"
#include "resource_ids.h"
#include "ui/modal_script.h"
#include "ui/ui_fixture.h"
#include "win32/scoped_win.h"
#include "win32/wide_text.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// --- Ctrl+O ----------------------------------------------------------------------

BOOL CALLBACK FindEdit(HWND w, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  if (_wcsicmp(name, L"Edit") == 0 && IsWindowVisible(w)) {
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
  }
  return TRUE;
}

// Finds the first visible, enabled window of the standard dialog class that has no
// IDC_PROGRESS_BAR child and holds a visible Edit, and stores the dialog in out[0] and the edit in
// out[1], so `out` must point to two HWNDs. The progress-bar test keeps the processing dialog,
// which shares the class, from being taken for the file dialog.
BOOL CALLBACK FindFileDialog(HWND w, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  HWND edit = nullptr;
  // A dialog disabled by one opened over it is skipped, so only the topmost of a stack matches.
  if (std::wstring(name) == L"#32770" && IsWindowVisible(w) && IsWindowEnabled(w) &&
      GetDlgItem(w, IDC_PROGRESS_BAR) == nullptr) {
    // FindEdit returns FALSE at the first visible Edit, which ends the child enumeration with its
    // handle stored.
    EnumChildWindows(w, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (edit != nullptr) {
      reinterpret_cast<HWND*>(out)[0] = w;
      reinterpret_cast<HWND*>(out)[1] = edit;
      return FALSE;
    }
  }
  return TRUE;
}

// Set by the test before the timer starts and read only by TypeIntoFileDialog.
std::wstring typedFolder, typedNames;  // what the test types into the file dialog
// Reset to 0 by the test before each run; the test also reads it afterwards as proof that a dialog
// was seen.
int fileDialogTicks = 0;  // ticks since the dialog showed; 0 before

// Posts IDCANCEL to every visible dialog of the thread and returns TRUE so that the enumeration
// goes on.
BOOL CALLBACK CloseDialogs(HWND w, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(w)) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// The text is set in one call, and Enter is posted rather than sent, so that the dialog reads it
// in its own message loop after this timer callback returns.
void Type(HWND edit, const std::wstring& text) {
  SetFocus(edit);
  SetWindowTextW(edit, text.c_str());
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0);
}

// As a user would: types the folder and Enter (the dialog goes there), then
// the names, quoted, and Enter. Whatever is still open a while later is
// cancelled, so that the test cannot hang.
void CALLBACK TypeIntoFileDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND found[2] = {nullptr, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(found));
  // Until a dialog shows, each 100 ms tick leaves the count at 0 and does nothing, so the typing
  // waits for the dialog however late it is.
  if (fileDialogTicks == 0 && found[0] == nullptr) return;
  ++fileDialogTicks;
  // The count only leaves 0 on a tick that found a dialog, so found[1] holds its edit here.
  if (fileDialogTicks == 1) Type(found[1], typedFolder);
  // Five ticks (about half a second) after the folder, giving the dialog time to move there; the
  // dialog may have closed meanwhile, so its presence is checked.
  if (fileDialogTicks == 6 && found[0] != nullptr) Type(found[1], typedNames);
  // About six seconds after the dialog showed, the timer stops itself; a dialog still open then
  // means the names were not taken, and cancelling it lets the modal loop, and so the test,
  // return.
  if (fileDialogTicks == 60) {
    KillTimer(nullptr, timer);
    if (found[0] != nullptr || FindWindowW(L"#32770", nullptr) != nullptr) {
      ADD_FAILURE() << "the file dialog did not take the typed names";
      EnumThreadWindows(GetCurrentThreadId(), CloseDialogs, 0);
    }
  }
}

class KeyboardTest : public MainWindowTest {};

// Ctrl+O, as the message loop sees it, opens the file dialog; the photos
// typed there become one batch, as a drop of them would.
TEST_F(KeyboardTest, CtrlOOpensTheFileDialogAndItsPhotosBecomeABatch) {
  ASSERT_NE(Open(), nullptr);
  const std::u16string src = scratch_.MakeSubfolder(u"src");
  for (const char16_t* name : {u"a.jpg", u"b.jpg"}) ASSERT_TRUE(WriteBytes(src + u"\\" + name, MakeJpeg(FixtureOptions{})));
  typedFolder = Wide(src);
  // The dialog's edit wants backslashes, while the scratch folder's path may hold forward slashes.
  std::replace(typedFolder.begin(), typedFolder.end(), L'/', L'\\');
  // Quoted and space-separated, so that the dialog reads two names in one entry.
  typedNames = L"\"a.jpg\" \"b.jpg\"";
  fileDialogTicks = 0;
  // A thread timer with no window is dispatched by any message loop on this thread, including the
  // file dialog's modal one.
  const UINT_PTR typist = SetTimer(nullptr, 0, 100, TypeIntoFileDialog);

  BYTE keys[256] = {}, held[256] = {};
  // The real keyboard state is kept so that it can be put back after the faked Ctrl.
  GetKeyboardState(keys);
  std::copy(std::begin(keys), std::end(keys), held);
  // The high bit marks Ctrl as held, so key-state queries made while the message is translated see
  // Ctrl+O rather than a plain O.
  held[VK_CONTROL] = 0x80;
  SetKeyboardState(held);
  MSG ctrlO = {window_, WM_KEYDOWN, 'O', 0x00180001, 0, {}};
  const bool handled = TranslateMainWindowKey(&ctrlO);  // returns once the dialog and its batch are done
  // Restored before any assertion can end the test, so that Ctrl is never left held for later
  // tests.
  SetKeyboardState(keys);
  // Also stops the timer if it never reached its own stop at sixty ticks.
  KillTimer(nullptr, typist);
  EXPECT_TRUE(handled);
  EXPECT_GT(fileDialogTicks, 0);
  WaitForRunningBatch();
  const auto folders = OutputFolders(folder());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "a.jpg"));
  EXPECT_TRUE(fs::exists(folders[0] / "b.jpg"));
}

// --- Send To -----------------------------------------------------------------------

std::wstring boxText;
// Polls for the message box by its class and the program title; until it shows, it returns and
// leaves the timer running, then it kills its timer, keeps the text and posts OK.
void CALLBACK ReadAndCloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", appState.appTitle.c_str());
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);  // a message box's text
  boxText = text;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(KeyboardTest, SendToGetsAShortcutToTheProgramAndSaysSo) {
  ASSERT_NE(Open(), nullptr);
  PWSTR sendTo = nullptr;
  // KF_FLAG_CREATE makes the folder if it is missing; the returned path is allocated by the shell
  // and freed with CoTaskMemFree.
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &sendTo)));
  const std::wstring link = std::wstring(sendTo) + L"\\" + appState.appTitle + L".lnk";
  CoTaskMemFree(sendTo);
  // Removes any shortcut from an earlier run, so that its existence afterwards proves the command
  // made it.
  DeleteFileW(link.c_str());
  boxText.clear();
  // The timer id is not kept; ReadAndCloseBox kills the timer itself once it finds the box.
  SetTimer(nullptr, 0, 100, ReadAndCloseBox);
  Command(IDM_ADD_TO_SEND_TO);  // returns when the message box closes
  // The box must carry the expected wording and the full path of the shortcut it made.
  EXPECT_NE(boxText.find(L"追加しました"), std::wstring::npos) << Utf16ToUtf8(U16(boxText));
  EXPECT_NE(boxText.find(link), std::wstring::npos);
  ASSERT_TRUE(fs::exists(fs::path(link)));

  // It starts this program.
  const ScopedCom com;
  UniqueCom<IShellLinkW> shortcut;
  // The shortcut is read back through the shell link object, loaded through its IPersistFile
  // interface.
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(shortcut.put()))));
  UniqueCom<IPersistFile> file;
  ASSERT_TRUE(SUCCEEDED(shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))));
  ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
  wchar_t target[MAX_PATH] = {}, self[MAX_PATH] = {};
  shortcut->GetPath(target, MAX_PATH, nullptr, 0);
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Paths are compared without case, as Windows paths are.
  EXPECT_EQ(_wcsicmp(target, self), 0) << Utf16ToUtf8(U16(target));
  DeleteFileW(link.c_str());
}

// --- mnemonics ------------------------------------------------------------------------

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Adds, uppercased, each letter that follows a single '&' in a visible control's text; a "&&" pair
// is skipped by searching from i + 2, and a trailing '&' is ignored. For "Save && E&xit", the '&'
// at index 5 is followed by another, so the search goes on from 7 and finds 'X'.
BOOL CALLBACK CollectMnemonic(HWND w, LPARAM out) {
  if (!IsWindowVisible(w)) return TRUE;
  wchar_t text[128] = {};
  GetWindowTextW(w, text, 128);
  const std::wstring t = text;
  for (std::size_t i = t.find(L'&'); i != std::wstring::npos && i + 1 < t.size(); i = t.find(L'&', i + 2))
    if (t[i + 1] != L'&') reinterpret_cast<std::vector<wchar_t>*>(out)->push_back(towupper(t[i + 1]));
  return TRUE;
}

// Each visible mnemonic is unique in its dialog, and a label's moves the
// focus to the control it names (the label comes right before it).
TEST(Mnemonics, AreUniqueAndALabelsOneFocusesItsControl) {
  // The bar classes include the trackbar, so that dialogs holding sliders can be created.
  const INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  struct Jump {
    wchar_t key;
    int control;
  };
  struct Dialog {
    UINT id;
    // The count of every visible mnemonic in the dialog, which may be more than those listed as
    // jumps.
    std::size_t mnemonics;
    std::vector<Jump> jumps;
  };
  const Dialog dialogs[] = {
      {IDD_OUTPUT_OPTIONS, 11,
       {{L'S', IDC_OPT_SCALE}, {L'C', IDC_OPT_COLOR_MODE}, {L'N', IDC_OPT_CONTRAST}, {L'B', IDC_OPT_BLUR},
        {L'R', IDC_OPT_ROTATION}, {L'V', IDC_OPT_VIGNETTE_COLOR}, {L'H', IDC_OPT_VIGNETTE_SHAPE},
        {L'T', IDC_OPT_VIGNETTE_THICKNESS}, {L'Q', IDC_OPT_QUALITY}, {L'E', IDC_OPT_SPECIAL_EFFECT}}},
      {IDD_OUTLINE_SHADOW, 12,
       {{L'B', IDC_OS_BACKGROUND_ORIGINAL}, {L'O', IDC_OS_OUTLINE_NONE}, {L'S', IDC_OS_SHADOW_NONE}}},
  };
  for (const Dialog& want : dialogs) {
    SCOPED_TRACE(want.id);
    // Modeless, with no owner, so that the test feeds keys through IsDialogMessageW itself.
    HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(want.id), nullptr, QuietDialog, 0);
    ASSERT_NE(d, nullptr);
    // Children of a hidden dialog are not visible, and CollectMnemonic would then skip them all.
    ShowWindow(d, SW_SHOW);
    std::vector<wchar_t> letters;
    EnumChildWindows(d, CollectMnemonic, reinterpret_cast<LPARAM>(&letters));
    EXPECT_EQ(letters.size(), want.mnemonics);
    // A set drops repeats, so equal sizes mean that no letter occurs twice.
    EXPECT_EQ(std::set<wchar_t>(letters.begin(), letters.end()).size(), letters.size()) << "a letter twice";
    for (const Jump& j : want.jumps) {
      // The focus starts from OK each time, so a jump that does nothing shows as the wrong control
      // and not as the one reached before.
      SetFocus(GetDlgItem(d, IDOK));
      // Bit 29 of lParam marks the Alt key as down; the letter is lowercase, as typed, and
      // IsDialogMessageW then handles it as a mnemonic.
      MSG alt = {GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(towlower(j.key)), 1 << 29, 0, {}};
      IsDialogMessageW(d, &alt);
      EXPECT_EQ(GetFocus(), GetDlgItem(d, j.control)) << static_cast<char>(j.key);
    }
    DestroyWindow(d);
  }
}

// A screen reader names a slider by the label right before it.
TEST(SliderLabels, EachSliderHasItsLabelRightBeforeIt) {
  const INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  HWND d = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_OUTLINE_SHADOW), nullptr, QuietDialog, 0);
  ASSERT_NE(d, nullptr);
  for (const auto& [slider, name] : {std::pair{IDC_OS_OUTLINE_LEVEL, L"輪郭のレベル"}, std::pair{IDC_OS_SHADOW_LEVEL, L"影のレベル"}}) {
    // GW_HWNDPREV gives the sibling just before the slider, which for a dialog template is the
    // control listed before it.
    HWND before = GetWindow(GetDlgItem(d, slider), GW_HWNDPREV);
    wchar_t cls[16] = {}, text[64] = {};
    GetClassNameW(before, cls, 16);
    GetWindowTextW(before, text, 64);
    EXPECT_EQ(_wcsicmp(cls, L"Static"), 0);
    // rfind at position 0 is 0 only when the text begins with the name.
    EXPECT_EQ(std::wstring(text).rfind(name, 0), 0u) << Utf16ToUtf8(U16(text));
  }
  DestroyWindow(d);
}

}  // namespace
}  // namespace korvane::testing
