/*
 * Turns menu commands and keys into changes of the process-wide output options or into actions.
 * HandleMenuCommand first lets SetOptionOfItem handle items that set one option from a group, and
 * otherwise dispatches by id. Every option change ends in OptionsChanged, so menu marks, swatches
 * and the preview follow the new values. CommandOfKey maps a virtual key to a command id, which
 * the window procedure sends back as WM_COMMAND, so keys take the same path as the menu. All
 * options live in appState.currentSettings, reached through Settings.
 */
#include "app/commands.h"

#include <shellapi.h>

#include <cstdint>
#include <initializer_list>

#include "app/add_photos.h"
#include "app/app_state.h"
#include "app/hand_over.h"
#include "app/main_window.h"
#include "app/menu_marks.h"
#include "app/option_menu.h"
#include "app/web_pages.h"
#include "app/window_placement.h"
#include "batch/win32/processing_dialog.h"
#include "dialogs/about_dialog.h"
#include "dialogs/color_picker.h"
#include "dialogs/file_size_dialog.h"
#include "dialogs/fit_size_dialog.h"
#include "dialogs/outline_shadow_dialog.h"
#include "dialogs/output_options_dialog.h"
#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "platform/process.h"

namespace korvane {
namespace {

// The one options object that every command edits; the dialogs receive it by reference.
OutputSettings& Settings() { return appState.currentSettings; }

void OpenInShell(const std::wstring& target) {
  // The result is ignored, so a target that cannot be opened fails without a message, unlike
  // ViewHistory.
  ShellExecuteW(appState.mainWindow, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

// The option groups whose items set one field to the item's value.
bool SetOptionOfItem(UINT id) {
  OutputSettings& s = Settings();
  // Pairs a group with a pointer to the member it sets; all six fields are std::int32_t, so one
  // loop can write any of them.
  struct Item {
    const MenuGroup& group;
    std::int32_t OutputSettings::*field;
  };
  // "モノカラー" also opens the colour picker: it has a command of its own,
  // as have the custom size and limit, which open their dialogs.
  if (id == IDM_COLOR_MONO || id == IDM_SIZE_CUSTOM || id == IDM_MAX_KB_CUSTOM) return false;
  // A negative result means the id is not in the group; size and quality go through ChooseSize and
  // ChooseQuality instead of a plain field write.
  if (const int choice = ValueOf(kScaleGroup, id); choice >= 0) {
    ChooseSize(s, choice);
    return true;
  }
  if (const int choice = ValueOf(kQualityGroup, id); choice >= 0) {
    ChooseQuality(s, choice);
    return true;
  }
  // The first group holding the id wins; e.g. an id that is the third item of kBlurGroup gets
  // value 2 and sets s.blur to 2.
  for (const Item& item : {Item{kContrastGroup, &OutputSettings::contrast}, Item{kBlurGroup, &OutputSettings::blur},
                           Item{kRotationGroup, &OutputSettings::rotation}, Item{kColorGroup, &OutputSettings::colorMode},
                           Item{kShapeGroup, &OutputSettings::vignetteShape},
                           Item{kThicknessGroup, &OutputSettings::vignetteThickness}}) {
    const int v = ValueOf(item.group, id);
    if (v >= 0) {
      s.*item.field = v;
      return true;
    }
  }
  // False lets HandleMenuCommand try its own switch.
  return false;
}

void SetView(bool compact) {
  // compactView is set first because UpdateTitleClock reads it to drop or show appTitle.
  Settings().compactView = compact ? 1 : 0;
  NoteViewMode(compact);
  FitClientArea(appState.mainWindow);
  MarkView(compact);
  // The view is also stored in the history file; a failed write is reported once, by
  // NoteHistoryWrite.
  NoteHistoryWrite(WriteViewLetter(U16(AppFolder()), compact));
  UpdateTitleClock();
}

void ViewHistory() {
  const std::wstring path = Wide(HistoryFilePath(U16(AppFolder())));
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(appState.mainWindow, L"open", path.c_str(), nullptr, nullptr, SW_SHOW));
  // ShellExecuteW returns a value above 32 on success, so 32 or less means the file could not be
  // opened, e.g. when it does not exist yet.
  if (result <= 32) {
    const std::wstring text = L"Fail to open " + Wide(kHistoryFileName) + L".";
    MessageBoxW(appState.mainWindow, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
}

}  // namespace

// Returns true when the command was handled; on false, MainWindowProc passes the message to
// DefWindowProcW.
bool HandleMenuCommand(HWND window, UINT id) {
  OutputSettings& s = Settings();
  // Option items are tried before the switch, so the switch holds only commands with side effects
  // of their own.
  if (SetOptionOfItem(id)) {
    OptionsChanged();
    return true;
  }
  switch (id) {
    case IDM_OPEN_FOLDER:
      OpenInShell(AppFolder());
      return true;
    case IDM_VIEW_HISTORY:
      ViewHistory();
      return true;
    case IDM_EXIT:
      DestroyWindow(window);
      return true;
    case IDM_ADD_PHOTOS:
    case IDM_ADD_FOLDER:
      AddPhotosWithDialog(window, id == IDM_ADD_FOLDER);
      return true;
    case IDM_ADD_TO_SEND_TO:
      AddToSendToMenu(window);
      return true;
    case IDM_COLOR_MONO:
      s.colorMode = kColorMono;
      OptionsChanged();  // the mode shows while the picker is open
      PickColor(window, s.monoColor, mainCustomColors);  // Cancel keeps the colour and the mode
      // The second call shows the picked colour in the swatch and the preview.
      OptionsChanged();
      return true;
    case IDM_VIGNETTE_NONE:
      s.vignetteOn = 0;  // the colour is kept for the next "他の色"
      OptionsChanged();
      return true;
    case IDM_VIGNETTE_WHITE:
    case IDM_VIGNETTE_BLACK:
      s.vignetteOn = 1;
      // Colour values in COLORREF form: 0xFFFFFF is white and 0 is black.
      s.vignetteRgb = id == IDM_VIGNETTE_WHITE ? 0xFFFFFF : 0x000000;
      OptionsChanged();
      return true;
    case IDM_VIGNETTE_CUSTOM:
      s.vignetteOn = 1;
      OptionsChanged();
      PickColor(window, s.vignetteRgb, mainCustomColors);
      OptionsChanged();  // a pick of pure white or black marks "白" or "黒"
      return true;
    case IDM_SIZE_CUSTOM:
      AskFitSize(DialogHostOver(window), s);  // Cancel keeps the size
      OptionsChanged();
      return true;
    case IDM_MAX_KB_CUSTOM:
      AskFileSizeLimit(DialogHostOver(window), s);
      OptionsChanged();
      return true;
    case IDM_EFFECT_NONE:
      s.specialEffect = kEffectNone;
      OptionsChanged();
      return true;
    case IDM_EFFECT_OUTLINE_SHADOW:
      s.specialEffect = kEffectOutlineShadow;
      OptionsChanged();
      OutlineShadowDialog(DialogHostOver(window), s);  // it redraws the preview on each change
      return true;
    case IDM_RESET_OPTIONS:
      // After the reset, OptionsChanged brings every mark back to the default values.
      s.Reset();
      OptionsChanged();
      return true;
    case IDM_SAVE_OPTIONS:
      NoteHistoryWrite(
          PrependHistoryEntry(U16(AppFolder()), s, 0, 0, false, std::nullopt, platform::QueryLocalTime()));
      return true;
    case IDM_OPTIONS_DIALOG:
      OutputOptionsDialog(DialogHostOver(window), s);
      OptionsChanged();
      return true;
    case IDM_VIEW_COMPACT:
    case IDM_VIEW_LARGE:
      SetView(id == IDM_VIEW_COMPACT);
      return true;
    case IDM_MANUAL:
      // Beside the program file, even when batches go to Pictures.
      OpenInShell(Wide(JoinPath(platform::QueryProgramFolder(), u"マニュアル.mht")));
      return true;
    case IDM_PRODUCT_PAGE:
      OpenInShell(kProductPageAddress);
      return true;
    case IDM_GALLERY:
      OpenInShell(kGalleryPageAddress);
      return true;
    case IDM_ABOUT:
      ShowAboutDialog(DialogHostOver(window));
      return true;
    // Ids from no known command return false.
    default:
      return false;
  }
}

// Letter cases use capitals because WM_KEYDOWN gives letter keys as their capital codes; both the
// top-row digits and the keypad digits choose scales. Returns 0 for any other key, which
// MainWindowProc treats as no command.
UINT CommandOfKey(WPARAM key) {
  switch (key) {
    case VK_ESCAPE: case 'X':
      return IDM_EXIT;
    case VK_LEFT: case VK_DOWN: case 'C': case VK_SUBTRACT: case VK_OEM_MINUS:
      return IDM_VIEW_COMPACT;
    case VK_UP: case VK_RIGHT: case 'L': case VK_ADD: case VK_OEM_PLUS:
      return IDM_VIEW_LARGE;
    case '0': case 'R':
      return IDM_RESET_OPTIONS;
    case '1': case VK_NUMPAD1:
      return IDM_SCALE_1;
    case '2': case VK_NUMPAD2:
      return IDM_SCALE_2;
    case '4': case VK_NUMPAD4:
      return IDM_SCALE_4;
    case '8': case VK_NUMPAD8:
      return IDM_SCALE_8;
    case 'A':
      return IDM_SAVE_OPTIONS;
    case 'F':
      return IDM_OPEN_FOLDER;
    case 'H':
      return IDM_VIEW_HISTORY;
    case 'O':
      return IDM_OPTIONS_DIALOG;
    case 'S':
      return IDM_EFFECT_OUTLINE_SHADOW;
    default:
      return 0;
  }
}

}  // namespace korvane
