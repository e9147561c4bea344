/*
 * These tests drive the main window through the fixture's Open, Key, Command and Close helpers and
 * check the result in the window, its menu and appState. The client area stays square, at 440 or
 * 220, through every view key and through frame drags. The title carries a clock, and the view
 * mode survives a close through the history file. Each option command and its key moves exactly
 * one check mark per menu group, and the colour swatches are drawn as bitmaps on their items. The
 * window opens at the pointer but stays within the screen.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/menu_marks.h"
#include "app/option_menu.h"
#include "history/history_file.h"
#include "resource_ids.h"
#include "ui/ui_fixture.h"
#include "win32/scoped_win.h"

namespace korvane::testing {
namespace {

// Zero-padded fields in the order year/month/day hour:minute:second, separated by a single space.
const std::wregex kClock(L"\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}");

TEST_F(MainWindowTest, ClientAreaIsExactlySquareInBothViews) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(ClientSize().cx, 440);  // a first start opens in the large view
  EXPECT_EQ(ClientSize().cy, 440);
  struct Step { WPARAM key; int side; };
  // Every step changes the size, so each key is seen to act rather than to leave a size it found.
  const Step steps[] = {{VK_LEFT, 220}, {VK_UP, 440}, {'C', 220}, {'L', 440}, {VK_SUBTRACT, 220},
                        {VK_ADD, 440},  {VK_DOWN, 220}, {VK_RIGHT, 440}, {VK_OEM_MINUS, 220}, {VK_OEM_PLUS, 440}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(ClientSize().cx, s.side) << s.key;
    EXPECT_EQ(ClientSize().cy, s.side) << s.key;
    // The compactView flag, the client size and the two view items' check marks must all agree
    // after each key.
    EXPECT_EQ(appState.currentSettings.compactView != 0, s.side == 220);
    EXPECT_EQ(MenuState(IDM_VIEW_COMPACT) & MF_CHECKED, s.side == 220 ? MF_CHECKED : 0u);
    EXPECT_EQ(MenuState(IDM_VIEW_LARGE) & MF_CHECKED, s.side == 440 ? MF_CHECKED : 0u);
  }
}

TEST_F(MainWindowTest, TitleShowsTheClockAfterTheNameInTheLargeView) {
  ASSERT_NE(Open(), nullptr);
  std::wstring title = Title();
  // Ensures that the substrings taken below stay within the title.
  ASSERT_GT(title.size(), appState.appTitle.size() + 1);
  EXPECT_EQ(title.substr(0, appState.appTitle.size() + 1), appState.appTitle + L" ");
  EXPECT_TRUE(std::regex_match(title.substr(appState.appTitle.size() + 1), kClock));
  Command(IDM_VIEW_COMPACT);
  // In the compact view the title is the clock alone, with no name.
  EXPECT_TRUE(std::regex_match(Title(), kClock)) << Title().size();
}

TEST_F(MainWindowTest, ViewModeComesBackFromTheHistoryFile) {
  ASSERT_NE(Open(), nullptr);
  Key(VK_LEFT);
  Close();
  // Reads the flag that Close wrote into the history file, so that the reopen below is tested from
  // a known stored value.
  ReadViewMode(folder(), appState.currentSettings);
  ASSERT_TRUE(appState.currentSettings.compactView);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(ClientSize().cx, 220);
  EXPECT_EQ(ClientSize().cy, 220);
}

TEST_F(MainWindowTest, DraggingTheFrameNeverChangesTheSize) {
  ASSERT_NE(Open(), nullptr);
  RECT before{};
  GetWindowRect(window_, &before);
  // A drag that would grow the frame by 57 by 31 pixels must come back rewritten to the window's
  // current rectangle.
  RECT proposed = {before.left, before.top, before.right + 57, before.bottom + 31};
  SendMessageW(window_, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
  EXPECT_TRUE(EqualRect(&proposed, &before));
}

// Exactly the item of `value` is checked in `group`.
void ExpectMarked(HWND window, const MenuGroup& group, int value, const char* what) {
  // Each of the group's count items must be checked exactly when its index equals `value`; a value
  // outside 0 to count - 1 expects none to be checked.
  HMENU menu = GetMenu(window);
  for (int v = 0; v < group.count; ++v)
    EXPECT_EQ(GetMenuState(menu, group.items[v], MF_BYCOMMAND) & MF_CHECKED, v == value ? MF_CHECKED : 0u)
        << what << " item " << v << " for value " << value;
}

// Checks every option group against the current settings at once, so that a command that disturbs
// another group's mark also fails. The shape and thickness items must be grayed exactly when the
// vignette is off.
void ExpectAllMarks(HWND window) {
  const OutputSettings& s = appState.currentSettings;
  ExpectMarked(window, kScaleGroup, SizeChoice(s), "size");
  ExpectMarked(window, kQualityGroup, QualityChoice(s), "quality");
  ExpectMarked(window, kContrastGroup, s.contrast, "contrast");
  ExpectMarked(window, kBlurGroup, s.blur, "blur");
  ExpectMarked(window, kColorGroup, s.colorMode, "color");
  ExpectMarked(window, kRotationGroup, s.rotation, "rotation");
  ExpectMarked(window, kEffectGroup, s.specialEffect, "effect");
  ExpectMarked(window, Group(kVignetteColorItems, 0), VignetteChoice(s), "vignette colour");
  ExpectMarked(window, kShapeGroup, s.vignetteShape, "shape");
  ExpectMarked(window, kThicknessGroup, s.vignetteThickness, "thickness");
  HMENU menu = GetMenu(window);
  for (UINT id : kShapeItems)
    EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED, s.vignetteOn ? 0u : MF_GRAYED) << id;
  for (UINT id : kThicknessItems)
    EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED, s.vignetteOn ? 0u : MF_GRAYED) << id;
}

TEST_F(MainWindowTest, EveryOptionCommandSetsItsFieldAndTheMarksFollow) {
  ASSERT_NE(Open(), nullptr);
  ExpectAllMarks(window_);
  // Vignette colour and effect are left out here and are stepped through below.
  const MenuGroup groups[] = {kScaleGroup, kQualityGroup, kContrastGroup, kBlurGroup,
                              kColorGroup, kRotationGroup, kShapeGroup,   kThicknessGroup};
  for (const MenuGroup& g : groups)
    for (int v = g.count - 1; v >= 0; --v) {
      Command(g.items[v]);
      ExpectAllMarks(window_);
    }
  const OutputSettings& s = appState.currentSettings;
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(s.sizeMode, kSizeScale);  // 1/1 came last, after the long edges
  EXPECT_EQ(s.quality, 0);
  EXPECT_EQ(s.maxKb, 0);
  EXPECT_EQ(s.colorMode, 0);
  EXPECT_EQ(s.vignetteShape, 0);

  // Vignette colours: none keeps the colour, white and black set it.
  struct Step { UINT id; bool on; ColorRef rgb; };
  // Black and white turn the vignette on and set its colour, none turns it off but keeps the
  // colour, and custom keeps the white it had.
  const Step steps[] = {{IDM_VIGNETTE_BLACK, true, 0x000000}, {IDM_VIGNETTE_NONE, false, 0x000000},
                        {IDM_VIGNETTE_WHITE, true, 0xFFFFFF}, {IDM_VIGNETTE_CUSTOM, true, 0xFFFFFF}};
  for (const Step& st : steps) {
    Command(st.id);
    EXPECT_EQ(s.vignetteOn != 0, st.on) << st.id;
    EXPECT_EQ(s.vignetteRgb, st.rgb) << st.id;
    ExpectAllMarks(window_);  // a "custom" white shows as white
  }
  Command(IDM_EFFECT_OUTLINE_SHADOW);
  EXPECT_EQ(s.specialEffect, 1);
  ExpectAllMarks(window_);
  Command(IDM_COLOR_MONO);
  EXPECT_EQ(s.colorMode, kColorMono);
  ExpectAllMarks(window_);

  // Reset keeps the view; the keys reach the same commands.
  Key(VK_LEFT);
  // With scale 3 and mono set, 'R' below shows that a reset returns scale to 1, colour to 0 and
  // the vignette to off, while the compact view stays.
  Key('8');
  EXPECT_EQ(s.scale, 3);
  Key('R');
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.colorMode, 0);
  EXPECT_FALSE(s.vignetteOn);
  EXPECT_TRUE(s.compactView);
  ExpectAllMarks(window_);
  EXPECT_EQ(MenuState(IDM_VIEW_COMPACT) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  struct KeyCase { WPARAM key; int scale; };
  // Top-row and keypad digits act alike: 1, 2, 4 and 8 give scales 0 to 3, and '0' gives scale 1.
  for (const KeyCase& k : {KeyCase{'1', 0}, KeyCase{VK_NUMPAD2, 1}, KeyCase{'4', 2}, KeyCase{VK_NUMPAD8, 3},
                           KeyCase{VK_NUMPAD1, 0}, KeyCase{'2', 1}, KeyCase{VK_NUMPAD4, 2}, KeyCase{'0', 1}}) {
    Key(k.key);
    EXPECT_EQ(s.scale, k.scale) << k.key;
  }
}

TEST_F(MainWindowTest, SaveOptionsKeyAddsAnEntryLikeTheMenu) {
  ASSERT_NE(Open(), nullptr);
  Command(IDM_SCALE_4);
  Key('A');
  // The size before the menu command, to compare with the size after it.
  const std::vector<std::uint8_t> bytes = ReadBytes(HistoryFilePath(folder()));
  EXPECT_NE(ReadUtf16File(HistoryFilePath(folder())).find(u"設定保存"), std::u16string::npos);
  Command(IDM_SAVE_OPTIONS);
  const std::vector<std::uint8_t> after = ReadBytes(HistoryFilePath(folder()));
  // The menu command must append to the file as the key did.
  EXPECT_GT(after.size(), bytes.size());
}

TEST_F(MainWindowTest, EscAndXAndExitDestroyTheWindow) {
  // One pass per way of closing; Close runs each time, even once the window is already gone.
  for (UINT how : {0u, 1u, 2u}) {
    ASSERT_NE(Open(), nullptr);
    if (how == 0) Key(VK_ESCAPE);
    if (how == 1) Key('X');
    if (how == 2) Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window_)) << how;
    Close();
  }
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The pixel at (x, y) of a bitmap, as 0x00BBGGRR.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  // Assumes a bitmap of 16 by 16; the negative height asks for rows from the top, so row y begins
  // at y * 16 pixels, each of 4 bytes.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  unsigned char pixels[16 * 16 * 4] = {};
  // The temporary screen DC lasts until the end of this statement, long enough for the call.
  GetDIBits(WindowDC(nullptr).get(), bitmap, 0, 16, pixels, &info, DIB_RGB_COLORS);
  const unsigned char* p = pixels + (y * 16 + x) * 4;  // B, G, R, 0
  // RGB builds 0x00BBGGRR, so the result compares directly with a COLORREF.
  return RGB(p[2], p[1], p[0]);
}

TEST_F(MainWindowTest, SwatchesShowTheColoursOnTheirItems) {
  ASSERT_NE(Open(), nullptr);
  // COLORREF order is 0x00BBGGRR, so this is red 0x99, green 0x66, blue 0x33.
  appState.currentSettings.monoColor = 0x00336699;
  appState.currentSettings.vignetteRgb = 0x00CC8844;
  RefreshSwatches();
  struct Case { UINT item; COLORREF color; };
  for (const Case& c : {Case{IDM_COLOR_MONO, 0x00336699}, Case{IDM_VIGNETTE_CUSTOM, 0x00CC8844}}) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // Asks only for the checked and unchecked bitmaps of the item.
    info.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfoW(GetMenu(window_), c.item, FALSE, &info));
    ASSERT_NE(info.hbmpChecked, nullptr);
    EXPECT_EQ(info.hbmpUnchecked, nullptr);
    EXPECT_EQ(PixelOf(info.hbmpChecked, 8, 8), c.color);        // the colour inside
    EXPECT_EQ(PixelOf(info.hbmpChecked, 0, 5), RGB(128, 128, 128));  // grey left edge
    EXPECT_EQ(PixelOf(info.hbmpChecked, 5, 0), RGB(128, 128, 128));  // grey top edge
  }
}

TEST_F(MainWindowTest, OpensAtTheMouseButNeverOffTheScreen) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  struct Case { int x, y; };
  for (const Case& c : {Case{screenW - 1, screenH - 1}, Case{0, 0}, Case{100, 80}}) {
    // Under Wine the pointer can take a moment to follow (or miss the first
    // request while another client holds it): ask until it is there.
    POINT at{};
    // Up to 100 tries of 10 ms each, about a second, before the placement check is abandoned.
    for (int tries = 0; tries < 100 && !(at.x == c.x && at.y == c.y); ++tries) {
      SetCursorPos(c.x, c.y);
      Sleep(10);
      GetCursorPos(&at);
    }
    ASSERT_TRUE(at.x == c.x && at.y == c.y) << "the pointer stays at " << at.x << "," << at.y;
    ASSERT_NE(Open(), nullptr);
    RECT r{};
    GetWindowRect(window_, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, screenW);
    EXPECT_LE(r.bottom, screenH);
    // Far from every edge, the window's top-left corner sits exactly at the pointer.
    if (c.x == 100) {
      EXPECT_EQ(r.left, 100);
      EXPECT_EQ(r.top, 80);
    }
    if (c.x == screenW - 1) {  // flush against the right and bottom edges
      EXPECT_GE(r.right, screenW - 8);
      EXPECT_GE(r.bottom, screenH - 40);
    }
    Close();
  }
}

}  // namespace
}  // namespace korvane::testing
