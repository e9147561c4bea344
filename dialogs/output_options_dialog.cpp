#include "dialogs/output_options_dialog.h"

#include <windowsx.h>

#include <cwchar>

#include "dialogs/color_picker.h"
#include "dialogs/outline_shadow_dialog.h"
#include "dialogs/swatch.h"
#include "resource_ids.h"
#include "win32/scoped_win.h"

namespace korvane {
namespace {

// The dialog's state, behind DWLP_USER from WM_INITDIALOG on.
struct Session {
  OutputSettings* settings;  // the record the dialog edits
  DialogHost host;
  OutputSettings backup;  // the options as they were when the dialog opened, for Cancel
  // A list arrowed onto its picker's item while closed: Enter opens the
  // picker there instead of closing the dialog.
  int pickDueOn = 0;
  bool dropCancelled = false;  // the open list was left with Esc
};

// Absent before WM_INITDIALOG has stored it.
Session* SessionOf(HWND dialog) { return reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
OutputSettings& Settings(HWND dialog) { return *SessionOf(dialog)->settings; }
void RedrawPreview(HWND dialog) { SessionOf(dialog)->host.RedrawPreview(); }

// The items of a list of numbers: value i shows as values[i] in `format`.
struct NumberItems {
  const int* values;
  int count;
  const wchar_t* format;
};

const NumberItems kScaleItems = {scaleDenominators, kScaleCount, L"1/%d"};
const NumberItems kQualityItems = {qualityValues, kQualityCount, L"%d"};

// One drop-down list: item i is value i of its field, shown by its label in
// `labels` or, without labels, as a number. The vignette colour list has no
// field of its own; its value is VignetteChoice.
struct OptionList {
  int id;
  std::int32_t OutputSettings::*field;
  const OptionStretch* labels;
  const NumberItems* numbers;
  bool shownInPreview;
};

int ItemCount(const OptionList& list) { return list.labels != nullptr ? list.labels->count : list.numbers->count; }

const OptionList kLists[] = {
    {IDC_OPT_SCALE, &OutputSettings::scale, nullptr, &kScaleItems, false},
    {IDC_OPT_CONTRAST, &OutputSettings::contrast, &kContrastLabels, nullptr, true},
    {IDC_OPT_COLOR_MODE, &OutputSettings::colorMode, &kColorModeLabels, nullptr, true},
    {IDC_OPT_ROTATION, &OutputSettings::rotation, &kRotationLabels, nullptr, true},
    {IDC_OPT_BLUR, &OutputSettings::blur, &kBlurLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_COLOR, nullptr, &kVignetteColorLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_SHAPE, &OutputSettings::vignetteShape, &kVignetteShapeLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_THICKNESS, &OutputSettings::vignetteThickness, &kVignetteThicknessLabels, nullptr, true},
    {IDC_OPT_QUALITY, &OutputSettings::quality, nullptr, &kQualityItems, false},
    {IDC_OPT_SPECIAL_EFFECT, &OutputSettings::specialEffect, &kSpecialEffectLabels, nullptr, true},
};

const OptionList* ListOf(int id) {
  for (const OptionList& list : kLists)
    if (list.id == id) return &list;
  return nullptr;
}

void FillLists(HWND dialog) {
  for (const OptionList& list : kLists) {
    HWND box = GetDlgItem(dialog, list.id);
    for (int i = 0; i < ItemCount(list); ++i) {
      wchar_t number[16];
      const wchar_t* text = number;
      if (list.labels != nullptr)
        text = reinterpret_cast<const wchar_t*>(OptionLabel(*list.labels, i));
      else
        std::swprintf(number, 16, list.numbers->format, list.numbers->values[i]);
      SendMessageW(box, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
    }
  }
}

void SyncControls(HWND dialog) {
  const OutputSettings& s = Settings(dialog);
  for (const OptionList& list : kLists) {
    const int value = list.field != nullptr ? s.*list.field : VignetteChoice(s);
    SendDlgItemMessageW(dialog, list.id, CB_SETCURSEL, value, 0);
  }
  EnableWindow(GetDlgItem(dialog, IDC_OPT_VIGNETTE_SHAPE), s.vignetteOn != 0);
  EnableWindow(GetDlgItem(dialog, IDC_OPT_VIGNETTE_THICKNESS), s.vignetteOn != 0);
}

void RepaintDialog(HWND dialog, bool erase) { InvalidateRect(dialog, nullptr, erase ? TRUE : FALSE); }

void PickMonoColor(HWND dialog) { PickColor(dialog, Settings(dialog).monoColor, mainCustomColors); }
void PickVignetteColor(HWND dialog) { PickColor(dialog, Settings(dialog).vignetteRgb, mainCustomColors); }

void OnVignetteColor(HWND dialog, int choice) {
  OutputSettings& s = Settings(dialog);
  s.vignetteOn = choice != kVignetteNone ? 1 : 0;
  if (choice == kVignetteWhite) s.vignetteRgb = 0xFFFFFF;
  if (choice == kVignetteBlack) s.vignetteRgb = 0x000000;
  // "他の色" keeps the colour until its picker runs; the list stays on it
  // meanwhile even when that colour is white or black.
  EnableWindow(GetDlgItem(dialog, IDC_OPT_VIGNETTE_SHAPE), s.vignetteOn != 0);
  EnableWindow(GetDlgItem(dialog, IDC_OPT_VIGNETTE_THICKNESS), s.vignetteOn != 0);
  RepaintDialog(dialog, true);
  RedrawPreview(dialog);
}

// The item of a list that opens a picker, or -1.
int PickerItem(int listId) {
  switch (listId) {
    case IDC_OPT_COLOR_MODE:
      return kColorMono;
    case IDC_OPT_VIGNETTE_COLOR:
      return kVignetteCustom;
    case IDC_OPT_SPECIAL_EFFECT:
      return kEffectOutlineShadow;
  }
  return -1;
}

bool OnPickerItem(HWND dialog, int listId) {
  const LRESULT selection = SendDlgItemMessageW(dialog, listId, CB_GETCURSEL, 0, 0);
  return selection != CB_ERR && selection == PickerItem(listId);
}

// The picker of a list standing on its picker item: the colour of
// "モノカラー" or "他の色", or the Outline & Shadow dialog.
// The list's own value is set first: a list may tell that it closed before
// it tells of the new selection.
void RunPicker(HWND dialog, int listId) {
  SessionOf(dialog)->pickDueOn = 0;
  OutputSettings& s = Settings(dialog);
  switch (listId) {
    case IDC_OPT_COLOR_MODE:
      s.colorMode = kColorMono;
      RepaintDialog(dialog, true);
      RedrawPreview(dialog);
      PickMonoColor(dialog);
      break;
    case IDC_OPT_VIGNETTE_COLOR:
      s.vignetteOn = 1;
      RedrawPreview(dialog);
      PickVignetteColor(dialog);
      break;
    case IDC_OPT_SPECIAL_EFFECT:
      s.specialEffect = kEffectOutlineShadow;
      RedrawPreview(dialog);
      OutlineShadowDialog(SessionOf(dialog)->host.OwnedBy(dialog), s);
      break;
  }
  SyncControls(dialog);  // a custom pick of pure white or black shows as "白" or "黒"
  RepaintDialog(dialog, true);
  RedrawPreview(dialog);
}

// Only a selection change carries a new value. Reading the list on its other
// notifications would let the focus leaving it while Cancel closes the
// dialog write the list's value back over the restored options. A change
// never opens a picker by itself: arrowing through a list passes its
// picker's item on the way (the picker waits for the list to close on it,
// or for Enter).
void OnSelectionChange(HWND dialog, const OptionList& list) {
  const LRESULT selection = SendDlgItemMessageW(dialog, list.id, CB_GETCURSEL, 0, 0);
  if (selection == CB_ERR || selection >= ItemCount(list)) return;
  const int value = static_cast<int>(selection);
  OutputSettings& s = Settings(dialog);
  // No change: told after its picker ran (a list may say it closed first).
  const bool changed = value != (list.field != nullptr ? s.*list.field : VignetteChoice(s));
  const bool dropped = SendDlgItemMessageW(dialog, list.id, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
  SessionOf(dialog)->pickDueOn = changed && !dropped && value == PickerItem(list.id) ? list.id : 0;
  if (list.id == IDC_OPT_VIGNETTE_COLOR) {
    OnVignetteColor(dialog, value);
    return;
  }
  s.*list.field = value;
  if (!list.shownInPreview) return;
  if (list.id == IDC_OPT_COLOR_MODE) RepaintDialog(dialog, true);  // the swatch comes or goes
  RedrawPreview(dialog);
}

void OnReset(HWND dialog) {
  Settings(dialog).Reset();
  SyncControls(dialog);
  RepaintDialog(dialog, true);
  RedrawPreview(dialog);
}

// A click on a placeholder picks its colour, whether its swatch shows or not.
void OnLeftButton(HWND dialog, LPARAM position) {
  POINT p = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ClientToScreen(dialog, &p);
  OutputSettings& s = Settings(dialog);
  if (IsOverPlaceholder(GetDlgItem(dialog, IDC_OPT_MONO_SWATCH), p)) {
    s.colorMode = kColorMono;
    SyncControls(dialog);
    RedrawPreview(dialog);
    PickMonoColor(dialog);
    RedrawPreview(dialog);
    RepaintDialog(dialog, false);
  }
  if (IsOverPlaceholder(GetDlgItem(dialog, IDC_OPT_VIGNETTE_SWATCH), p)) {
    s.vignetteOn = 1;
    SyncControls(dialog);
    RedrawPreview(dialog);
    PickVignetteColor(dialog);
    SyncControls(dialog);  // a pick of pure white or black shows as "白" or "黒"
    RedrawPreview(dialog);
    RepaintDialog(dialog, false);
  }
}

void OnPaint(HWND dialog) {
  const OutputSettings& s = Settings(dialog);
  const PaintDC paint(dialog);
  if (s.vignetteOn) DrawSwatch(paint.get(), GetDlgItem(dialog, IDC_OPT_VIGNETTE_SWATCH), s.vignetteRgb);
  if (s.colorMode == kColorMono) DrawSwatch(paint.get(), GetDlgItem(dialog, IDC_OPT_MONO_SWATCH), s.monoColor);
}

INT_PTR CALLBACK OutputOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* session = reinterpret_cast<Session*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    session->backup.CopyOptions(*session->settings);
    FillLists(dialog);
    SyncControls(dialog);
    return TRUE;  // the system sets the default focus
  }
  Session* session = SessionOf(dialog);
  if (session == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      switch (id) {
        case IDOK: {
          // Enter on a closed list just arrowed onto its picker's item
          // opens that picker; the next Enter closes the dialog.
          const int due = session->pickDueOn;
          if (due != 0 && GetFocus() == GetDlgItem(dialog, due) && OnPickerItem(dialog, due)) {
            RunPicker(dialog, due);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:  // also undoes what the Outline & Shadow dialog kept
          session->settings->CopyOptions(session->backup);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_OPT_RESET:
          if (HIWORD(wParam) == BN_CLICKED) OnReset(dialog);
          return FALSE;
      }
      const OptionList* list = ListOf(id);
      if (list == nullptr) return FALSE;
      switch (HIWORD(wParam)) {
        case CBN_SELCHANGE:
          OnSelectionChange(dialog, *list);
          break;
        case CBN_DROPDOWN:
          session->dropCancelled = false;
          break;
        case CBN_SELENDCANCEL:
          session->dropCancelled = true;
          break;
        case CBN_CLOSEUP:
          // A list closed on its picker's item (a click, Enter or Alt+Up
          // there) opens the picker; one left with Esc does not.
          if (!session->dropCancelled && OnPickerItem(dialog, id)) RunPicker(dialog, id);
          break;
      }
      return FALSE;
    }
    case WM_LBUTTONDOWN:
      OnLeftButton(dialog, lParam);
      return FALSE;
    case WM_PAINT:
      OnPaint(dialog);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

INT_PTR OutputOptionsDialog(const DialogHost& host, OutputSettings& settings) {
  Session session{&settings, host, {}};
  return DialogBoxParamW(host.instance, MAKEINTRESOURCEW(IDD_OUTPUT_OPTIONS), host.owner, OutputOptionsDialogProc,
                         reinterpret_cast<LPARAM>(&session));
}

}  // namespace korvane
