// The sizes beside 1/N and the file-size limits beside the fixed qualities:
// their menu items and marks, their lists in the Output Options dialog, and
// the two small dialogs that ask for a custom box or limit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/option_menu.h"
#include "resource_ids.h"
#include "ui/modal_script.h"
#include "ui/ui_fixture.h"

namespace korvane::testing {
namespace {

// The one checked item of a group, or 0.
UINT CheckedItem(const MenuGroup& group) {
  UINT found = 0;
  for (int i = 0; i < group.count; ++i)
    if (GetMenuState(GetMenu(appState.mainWindow), group.items[i], MF_BYCOMMAND) & MF_CHECKED) {
      EXPECT_EQ(found, 0u) << "two items checked";
      found = group.items[i];
    }
  return found;
}

// Presses OK in a small dialog whose values are refused, and gives back the
// text of the message box that says why (closed by a timer meanwhile).
std::wstring refusal;
BOOL CALLBACK TakeStaticText(HWND child, LPARAM) {
  wchar_t name[16] = {}, text[200] = {};
  GetClassNameW(child, name, 16);
  GetWindowTextW(child, text, 200);
  if (CompareStringOrdinal(name, -1, L"Static", -1, TRUE) == CSTR_EQUAL && text[0] != 0) refusal += text;
  return TRUE;
}
void CALLBACK CloseRefusal(HWND, UINT, UINT_PTR timer, DWORD) {
  if (HWND box = FindWindowW(L"#32770", L"Error")) {
    KillTimer(nullptr, timer);
    EnumChildWindows(box, TakeStaticText, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}
std::wstring OkRefused(HWND d) {
  refusal.clear();
  SetTimer(nullptr, 0, 30, CloseRefusal);
  Press(d, IDOK);  // returns once the message box has closed
  return refusal;
}

void Type(HWND d, int field, const wchar_t* text) { SetDlgItemTextW(d, field, text); }

// Each menu item sets its size or quality, and the marks follow; a 1/N or a
// fixed quality leaves the other mode, and the custom items mark any value
// the menu does not list (as a restored history entry may hold).
TEST_F(DialogsTest, SizeAndLimitItemsSetTheModeAndMarkIt) {
  ASSERT_NE(Open(), nullptr);
  OutputSettings& s = appState.currentSettings;
  struct Step { UINT command; SizeMode mode; int longEdge, scale, maxKb, quality; UINT sizeMark, qualityMark; };
  const Step steps[] = {
      {IDM_LONG_EDGE_1600, kSizeLongEdge, 1600, 1, 0, 1, IDM_LONG_EDGE_1600, IDM_QUALITY_90},
      {IDM_MAX_KB_500, kSizeLongEdge, 1600, 1, 500, 1, IDM_LONG_EDGE_1600, IDM_MAX_KB_500},
      {IDM_LONG_EDGE_640, kSizeLongEdge, 640, 1, 500, 1, IDM_LONG_EDGE_640, IDM_MAX_KB_500},
      {IDM_MAX_KB_3072, kSizeLongEdge, 640, 1, 3072, 1, IDM_LONG_EDGE_640, IDM_MAX_KB_3072},
      {IDM_SCALE_4, kSizeScale, 640, 2, 3072, 1, IDM_SCALE_4, IDM_MAX_KB_3072},
      {IDM_QUALITY_70, kSizeScale, 640, 2, 0, 3, IDM_SCALE_4, IDM_QUALITY_70},
      {IDM_MAX_KB_1024, kSizeScale, 640, 2, 1024, 3, IDM_SCALE_4, IDM_MAX_KB_1024},
  };
  for (const Step& c : steps) {
    Command(c.command);
    EXPECT_EQ(s.sizeMode, c.mode) << c.command;
    EXPECT_EQ(s.longEdge, c.longEdge) << c.command;
    EXPECT_EQ(s.scale, c.scale) << c.command;
    EXPECT_EQ(s.maxKb, c.maxKb) << c.command;
    EXPECT_EQ(s.quality, c.quality) << c.command;
    EXPECT_EQ(CheckedItem(kScaleGroup), c.sizeMark) << c.command;
    EXPECT_EQ(CheckedItem(kQualityGroup), c.qualityMark) << c.command;
  }
  struct Restored { SizeMode mode; int longEdge, maxKb; UINT sizeMark, qualityMark; };
  for (const Restored& r : {Restored{kSizeFit, 1600, 750, IDM_SIZE_CUSTOM, IDM_MAX_KB_CUSTOM},
                            Restored{kSizeLongEdge, 1500, 2048, IDM_SIZE_CUSTOM, IDM_MAX_KB_2048},
                            Restored{kSizeLongEdge, 2560, 0, IDM_LONG_EDGE_2560, IDM_QUALITY_70}}) {
    s.sizeMode = r.mode;
    s.longEdge = r.longEdge;
    s.maxKb = r.maxKb;
    OptionsChanged();
    EXPECT_EQ(CheckedItem(kScaleGroup), r.sizeMark) << r.longEdge;
    EXPECT_EQ(CheckedItem(kQualityGroup), r.qualityMark) << r.maxKb;
  }
  Command(IDM_RESET_OPTIONS);
  EXPECT_EQ(CheckedItem(kScaleGroup), static_cast<UINT>(IDM_SCALE_2));
  EXPECT_EQ(CheckedItem(kQualityGroup), static_cast<UINT>(IDM_QUALITY_90));
}

// The custom dialogs from the menu: they start from the record's values,
// refuse what makes no sense while keeping the old value, and set the mode
// on OK; Cancel changes nothing.
TEST_F(DialogsTest, CustomSizeAndLimitDialogsRefuseNonsense) {
  ASSERT_NE(Open(), nullptr);
  OutputSettings& s = appState.currentSettings;
  std::vector<std::wstring> refusals;
  OpenWith(IDM_SIZE_CUSTOM, {[&](HWND d) {
    EXPECT_EQ(GetWindow(d, GW_OWNER), window_);
    EXPECT_EQ(ControlText(d, IDC_FIT_WIDTH), L"1920");
    EXPECT_EQ(ControlText(d, IDC_FIT_HEIGHT), L"1080");
    const struct { const wchar_t *width, *height; } bad[] = {{L"0", L"0"}, {L"", L""}, {L"70000", L"900"},
                                                           {L"1200", L"65501"}, {L"12a", L"900"}};
    for (const auto& b : bad) {
      Type(d, IDC_FIT_WIDTH, b.width);
      Type(d, IDC_FIT_HEIGHT, b.height);
      refusals.push_back(OkRefused(d));
      EXPECT_TRUE(IsWindow(d)) << b.width;
      EXPECT_EQ(s.sizeMode, kSizeScale) << b.width;
    }
    Type(d, IDC_FIT_WIDTH, L"1200");
    Type(d, IDC_FIT_HEIGHT, L"0");  // a free side
    Press(d, IDOK);
  }});
  EXPECT_EQ(refusals[0], L"幅と高さの両方を0にはできません。少なくとも一方を指定してください。");
  EXPECT_EQ(refusals[1], refusals[0]);
  EXPECT_EQ(refusals[2], L"幅と高さは65500ピクセル以下で指定してください。");
  EXPECT_EQ(refusals[3], refusals[2]);
  EXPECT_EQ(refusals[4], L"幅と高さはピクセル数を数字で入力してください。");
  EXPECT_EQ(s.sizeMode, kSizeFit);
  EXPECT_EQ(s.fitWidth, 1200);
  EXPECT_EQ(s.fitHeight, 0);
  EXPECT_TRUE(Checked(IDM_SIZE_CUSTOM));

  refusals.clear();
  OpenWith(IDM_MAX_KB_CUSTOM, {[&](HWND d) {
    EXPECT_EQ(ControlText(d, IDC_FILE_SIZE_KB), L"1024");  // no limit yet
    for (const wchar_t* bad : {L"9", L"0", L"2097152"}) {
      Type(d, IDC_FILE_SIZE_KB, bad);
      refusals.push_back(OkRefused(d));
      EXPECT_EQ(s.maxKb, 0) << bad;
    }
    Type(d, IDC_FILE_SIZE_KB, L"10");  // the smallest limit taken
    Press(d, IDOK);
  }});
  EXPECT_EQ(refusals, (std::vector<std::wstring>{L"容量は10KB以上で指定してください。", L"容量は10KB以上で指定してください。",
                                                 L"容量は2097151KB以下で指定してください。"}));
  EXPECT_EQ(s.maxKb, 10);
  EXPECT_TRUE(Checked(IDM_MAX_KB_CUSTOM));

  // Cancel keeps both, and the next dialog starts from the limit set.
  OpenWith(IDM_MAX_KB_CUSTOM, {[&](HWND d) {
    EXPECT_EQ(ControlText(d, IDC_FILE_SIZE_KB), L"10");
    Type(d, IDC_FILE_SIZE_KB, L"750");
    Press(d, IDCANCEL);
  }});
  OpenWith(IDM_SIZE_CUSTOM, {[&](HWND d) { Press(d, IDCANCEL); }});
  EXPECT_EQ(s.maxKb, 10);
  EXPECT_EQ(s.fitWidth, 1200);
  EXPECT_TRUE(Checked(IDM_SIZE_CUSTOM));
}

// The Output Options dialog's lists hold the same choices; a custom one
// shows its value and opens its dialog when the list closes on it or Enter
// is pressed there, never while the arrows pass it.
TEST_F(DialogsTest, OptionListsOfferTheSizesAndLimits) {
  ASSERT_NE(Open(), nullptr);
  OutputSettings& s = appState.currentSettings;
  s.maxKb = 750;  // as a restored history entry may hold
  HWND options = nullptr;
  int fitDialogs = 0;
  OpenWith(IDM_OPTIONS_DIALOG,
           {[&](HWND d) {
              options = d;
              EXPECT_EQ(ItemText(d, IDC_OPT_SCALE, 4), L"長辺 3840px");
              EXPECT_EQ(ItemText(d, IDC_OPT_SCALE, 11), L"長辺 640px");
              EXPECT_EQ(ItemText(d, IDC_OPT_QUALITY, 12), L"1MB以下");
              EXPECT_EQ(Selected(d, IDC_OPT_QUALITY), 15);
              EXPECT_EQ(ItemText(d, IDC_OPT_QUALITY, 15), L"750KB以下");
              ValidateRect(appState.mainWindow, nullptr);
              Choose(d, IDC_OPT_SCALE, 7);
              EXPECT_EQ(s.sizeMode, kSizeLongEdge);
              EXPECT_EQ(s.longEdge, 1600);
              Choose(d, IDC_OPT_QUALITY, 10);
              EXPECT_EQ(s.maxKb, 200);
              EXPECT_EQ(ItemText(d, IDC_OPT_QUALITY, 15), L"容量指定...");
              EXPECT_FALSE(MainWindowWaitsForRepaint());  // the preview shows neither
              // The custom limit: Cancel puts the list back on "200KB以下".
              Choose(d, IDC_OPT_QUALITY, 15);
              EXPECT_EQ(s.maxKb, 200);
              EXPECT_EQ(Selected(d, IDC_OPT_QUALITY), 10);
              Choose(d, IDC_OPT_QUALITY, 15);
              EXPECT_EQ(ItemText(d, IDC_OPT_QUALITY, 15), L"900KB以下");
              // The keyboard on the closed size list: down onto the custom
              // box opens nothing, Enter there opens its dialog.
              HWND scale = GetDlgItem(d, IDC_OPT_SCALE);
              SetFocus(scale);
              for (int i = 0; i < 6; ++i) KeyDown(scale, VK_DOWN);
              EXPECT_EQ(Selected(d, IDC_OPT_SCALE), 12);
              EXPECT_EQ(s.longEdge, 640);
              EXPECT_EQ(fitDialogs, 0);
              PostMessageW(scale, WM_KEYDOWN, VK_RETURN, 0);
            },
            [&](HWND limit) {
              EXPECT_EQ(GetWindow(limit, GW_OWNER), options);
              Press(limit, IDCANCEL);
            },
            [&](HWND limit) {
              EXPECT_EQ(ControlText(limit, IDC_FILE_SIZE_KB), L"200");
              Type(limit, IDC_FILE_SIZE_KB, L"900");
              Press(limit, IDOK);
            },
            [&](HWND fit) {
              ++fitDialogs;
              Type(fit, IDC_FIT_WIDTH, L"1200");
              Type(fit, IDC_FIT_HEIGHT, L"900");
              Press(fit, IDOK);
              PostMessageW(options, WM_COMMAND, IDOK, 0);
            }});
  EXPECT_EQ(fitDialogs, 1);
  EXPECT_EQ(s.sizeMode, kSizeFit);
  EXPECT_EQ(s.fitWidth, 1200);
  EXPECT_EQ(s.fitHeight, 900);
  EXPECT_EQ(s.maxKb, 900);
  EXPECT_TRUE(Checked(IDM_SIZE_CUSTOM));
  EXPECT_TRUE(Checked(IDM_MAX_KB_CUSTOM));
  // Opened again, the lists stand on the custom values.
  OpenWith(IDM_OPTIONS_DIALOG, {[&](HWND d) {
    EXPECT_EQ(Selected(d, IDC_OPT_SCALE), 12);
    EXPECT_EQ(ItemText(d, IDC_OPT_SCALE, 12), L"1200×900以内");
    EXPECT_EQ(Selected(d, IDC_OPT_QUALITY), 15);
    EXPECT_EQ(ItemText(d, IDC_OPT_QUALITY, 15), L"900KB以下");
    Press(d, IDCANCEL);
  }});
  // A box with its height left free names the side it limits.
  s.fitHeight = 0;
  OpenWith(IDM_OPTIONS_DIALOG, {[&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_OPT_SCALE, 12), L"幅1200px以内");
    Press(d, IDCANCEL);
  }});
}

}  // namespace
}  // namespace korvane::testing
