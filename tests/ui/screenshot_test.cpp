// Screenshots for a person to look at (not compared): the main window in both
// views, each menu of the bar opened, the preview of a few option sets and
// the message boxes, written to the build tree as PNG.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "settings/output_settings.h"
#include "platform/text.h"
#include "resource_ids.h"
#include "ui/text_fit.h"
#include "ui/ui_fixture.h"

namespace korvane::testing {
namespace {

std::string pendingShot;
bool shotTaken = false;
void CALLBACK ShootAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  shotTaken = SaveScreenshot(pendingShot);
  EndMenu();
}

// An open menu's submenu, by its mnemonic, or the second item's by the
// arrow keys when the key is VK_RIGHT (the menu's own loop reads the keys);
// the shot follows.
WPARAM submenuKey = 0;
void CALLBACK OpenSubmenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (submenuKey == VK_RIGHT) PostMessageW(appState.mainWindow, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(appState.mainWindow, WM_KEYDOWN, submenuKey, 0);
  SetTimer(nullptr, 0, 400, ShootAndCloseMenu);
}

void CALLBACK ShootAndCloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (const HWND box = FindWindowW(L"#32770", L"Error")) {
    shotTaken = SaveScreenshot(pendingShot);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}

class ScreenshotTest : public MainWindowTest {
 protected:
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      Pump();
      Sleep(30);
    }
  }
};

// At the screen's scale (the suite runs at 96, 144 and 192 dots per inch):
// the client area is the view's side times the scale, the menu bar keeps one
// line and the title fits its caption, in both views.
TEST_F(ScreenshotTest, MainWindowAndMenus) {
  ASSERT_NE(Open(), nullptr);
  SetWindowPos(window_, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
  Settle();
  const auto expectFitted = [&](int side) {
    const int scaled = MulDiv(side, ScreenDpi(), 96);
    EXPECT_EQ(ClientSize().cx, scaled);
    EXPECT_EQ(ClientSize().cy, scaled);
    EXPECT_TRUE(MenuBarOnOneLine(window_)) << side;
    EXPECT_TRUE(CaptionFits(window_)) << side;
  };
  expectFitted(440);
  EXPECT_TRUE(SaveScreenshot("main-large"));
  // A mono colour, whose swatch shows in the colour-mode submenu; the size
  // and quality submenus show a long edge and a limit checked.
  appState.currentSettings.colorMode = kColorMono;
  appState.currentSettings.monoColor = 0x00C08040;
  OptionsChanged();
  Command(IDM_LONG_EDGE_1600);
  Command(IDM_MAX_KB_500);
  struct Menu { wchar_t mnemonic; const char* name; WPARAM submenu; };
  for (const Menu& m : {Menu{L'f', "menu-file", 0}, Menu{L'o', "menu-output", 0}, Menu{L'v', "menu-view", 0},
                        Menu{L'h', "menu-help", 0}, Menu{L'o', "menu-output-colour", VK_RIGHT},
                        Menu{L'o', "menu-output-sizes", 'S'}, Menu{L'o', "menu-output-quality", 'Q'}}) {
    pendingShot = m.name;
    shotTaken = false;
    submenuKey = m.submenu;
    SetTimer(nullptr, 0, m.submenu != 0 ? 300 : 400, m.submenu != 0 ? OpenSubmenu : ShootAndCloseMenu);
    SendMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, m.mnemonic);  // returns when the menu closes
    Settle();
    EXPECT_TRUE(shotTaken) << m.name;
  }
  Key(VK_LEFT);
  Settle();
  expectFitted(220);
  EXPECT_TRUE(SaveScreenshot("main-compact"));
}

// The window program's messages for a full disk and for a history file that
// cannot be written, over the window, with a long folder path in each.
TEST_F(ScreenshotTest, MessageBoxes) {
  const std::u16string deep = folder() + u"\\写真の整理\\2026年の旅行\\Korvaneリサイズ無料完全版";
  ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(deep)));
  SetCurrentDirectoryW(Wide(deep).c_str());
  ASSERT_NE(Open(), nullptr);
  SetWindowPos(window_, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
  Settle();
  struct Box { const char* name; void (*show)(const std::u16string& folder); };
  const Box boxes[] = {
      {"box-disk-full", [](const std::u16string& f) { NoteDiskFull(f + u"\\2026-12-13 17.40.12"); }},
      {"box-history", [](const std::u16string&) { NoteHistoryWrite(false); }},
  };
  for (const Box& b : boxes) {
    pendingShot = b.name;
    shotTaken = false;
    SetTimer(nullptr, 0, 600, ShootAndCloseBox);
    b.show(deep);  // returns when the box closes
    Settle();
    EXPECT_TRUE(shotTaken) << b.name;
  }
}

// The preview of a few option sets, in the large view and then the compact.
TEST_F(ScreenshotTest, OptionSetsInBothViews) {
  ASSERT_NE(Open(), nullptr);
  SetWindowPos(window_, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
  struct Set { const char* name; std::vector<UINT> commands; };
  const Set sets[] = {
      {"sepia-vignette", {IDM_COLOR_SEPIA2, IDM_VIGNETTE_BLACK, IDM_SHAPE_OUTER, IDM_THICKNESS_THICK}},
      {"outline-shadow", {IDM_CONTRAST_AUTO, IDM_EFFECT_OUTLINE_SHADOW}},  // its dialog is cancelled
      {"blur-rotation", {IDM_BLUR_STRONG, IDM_ROTATE_CW, IDM_COLOR_VIVID3}},
      {"grey-soft-focus-frame", {IDM_COLOR_GRAYSCALE, IDM_BLUR_SUPER_SOFT_FOCUS, IDM_VIGNETTE_WHITE}},
  };
  for (const Set& set : sets) {
    Command(IDM_RESET_OPTIONS);
    for (UINT id : set.commands) Command(id);
    for (bool compact : {false, true}) {
      Command(compact ? IDM_VIEW_COMPACT : IDM_VIEW_LARGE);
      Settle();
      EXPECT_TRUE(SaveScreenshot(std::string("options-") + set.name + (compact ? "-compact" : "-large")));
    }
  }
}

}  // namespace
}  // namespace korvane::testing
