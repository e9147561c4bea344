#include "dialogs/output_options_dialog.h"

#include <windowsx.h>

#include <cwchar>
#include <string>

#include "dialogs/color_picker.h"
#include "dialogs/file_size_dialog.h"
#include "dialogs/fit_size_dialog.h"
#include "dialogs/outline_shadow_dialog.h"
#include "dialogs/size_choices.h"
#include "dialogs/swatch.h"
#include "resource_ids.h"
#include "settings/option_text.h"
#include "win32/scoped_win.h"
#include "win32/wide_text.h"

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

// A list of choices (dialogs/size_choices.h): the size or the quality. Its
// last item, the custom one, shows the custom value while one is chosen;
// SyncControls writes it.
struct ChoiceList {
  int count;
  std::wstring (*itemText)(int choice);
  int (*choiceOf)(const OutputSettings&);
  void (*choose)(OutputSettings&, int choice);
  std::u16string (*customLabel)(const OutputSettings&);
};

std::wstring Formatted(const wchar_t* format, int value) {
  wchar_t text[32];
  std::swprintf(text, 32, format, value);
  return text;
}

std::wstring SizeItemText(int choice) {
  if (choice < kScaleCount) return Formatted(L"1/%d", scaleDenominators[choice]);
  if (choice < kCustomSizeChoice) return Formatted(L"長辺 %dpx", kLongEdgeChoices[choice - kScaleCount]);
  return L"サイズ指定...";
}

// A fixed quality or a limit shows as the summary names it ("90", "1MB以下").
std::wstring QualityItemText(int choice) {
  if (choice == kCustomQualityChoice) return L"容量指定...";
  OutputSettings s;
  ChooseQuality(s, choice);
  return Wide(QualityModeText(s));
}

const ChoiceList kSizeChoices = {kSizeChoiceCount, SizeItemText, SizeChoice, ChooseSize, SizeModeText};
const ChoiceList kQualityChoices = {kQualityChoiceCount, QualityItemText, QualityChoice, ChooseQuality,
                                    QualityModeText};

// One drop-down list: item i is value i of its field, shown by its label in
// `labels`, or choice i of `choices`. The vignette colour list has no field
// of its own; its value is VignetteChoice.
struct OptionList {
  int id;
  std::int32_t OutputSettings::*field;
  const OptionStretch* labels;
  const ChoiceList* choices;
  bool shownInPreview;
};

int ItemCount(const OptionList& list) { return list.labels != nullptr ? list.labels->count : list.choices->count; }

int ValueShown(const OptionList& list, const OutputSettings& s) {
  if (list.field != nullptr) return s.*list.field;
  return list.choices != nullptr ? list.choices->choiceOf(s) : VignetteChoice(s);
}

const OptionList kLists[] = {
    {IDC_OPT_SCALE, nullptr, nullptr, &kSizeChoices, false},
    {IDC_OPT_CONTRAST, &OutputSettings::contrast, &kContrastLabels, nullptr, true},
    {IDC_OPT_COLOR_MODE, &OutputSettings::colorMode, &kColorModeLabels, nullptr, true},
    {IDC_OPT_ROTATION, &OutputSettings::rotation, &kRotationLabels, nullptr, true},
    {IDC_OPT_BLUR, &OutputSettings::blur, &kBlurLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_COLOR, nullptr, &kVignetteColorLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_SHAPE, &OutputSettings::vignetteShape, &kVignetteShapeLabels, nullptr, true},
    {IDC_OPT_VIGNETTE_THICKNESS, &OutputSettings::vignetteThickness, &kVignetteThicknessLabels, nullptr, true},
    {IDC_OPT_QUALITY, nullptr, nullptr, &kQualityChoices, false},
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
      const std::wstring text = list.labels != nullptr
                                    ? reinterpret_cast<const wchar_t*>(OptionLabel(*list.labels, i))
                                    : list.choices->itemText(i);
      SendMessageW(box, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
}

// The custom item of a list of choices: the custom value while one is
// chosen, else what the item offers.
void WriteCustomItem(HWND dialog, const OptionList& list, const OutputSettings& s) {
  const int custom = list.choices->count - 1;
  const std::wstring text = list.choices->choiceOf(s) == custom ? Wide(list.choices->customLabel(s))
                                                                : list.choices->itemText(custom);
  HWND box = GetDlgItem(dialog, list.id);
  SendMessageW(box, CB_DELETESTRING, custom, 0);
  SendMessageW(box, CB_INSERTSTRING, custom, reinterpret_cast<LPARAM>(text.c_str()));
}

void SyncControls(HWND dialog) {
  const OutputSettings& s = Settings(dialog);
  for (const OptionList& list : kLists) {
    if (list.choices != nullptr) WriteCustomItem(dialog, list, s);
    SendDlgItemMessageW(dialog, list.id, CB_SETCURSEL, ValueShown(list, s), 0);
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
    case IDC_OPT_SCALE:
      return kCustomSizeChoice;
    case IDC_OPT_QUALITY:
      return kCustomQualityChoice;
  }
  return -1;
}

int Selected(HWND dialog, int listId) { return static_cast<int>(SendDlgItemMessageW(dialog, listId, CB_GETCURSEL, 0, 0)); }

bool OnPickerItem(HWND dialog, int listId) {
  const int selection = Selected(dialog, listId);
  return selection != CB_ERR && selection == PickerItem(listId);
}

// The picker of a list standing on its picker item: the colour of
// "モノカラー" or "他の色", the Outline & Shadow dialog, or the dialog of
// the custom size or limit (whose Cancel puts the list back on the value).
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
    case IDC_OPT_SCALE:
      AskFitSize(SessionOf(dialog)->host.OwnedBy(dialog), s);
      break;
    case IDC_OPT_QUALITY:
      AskFileSizeLimit(SessionOf(dialog)->host.OwnedBy(dialog), s);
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
  const bool changed = value != ValueShown(list, s);
  const bool dropped = SendDlgItemMessageW(dialog, list.id, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
  SessionOf(dialog)->pickDueOn = changed && !dropped && value == PickerItem(list.id) ? list.id : 0;
  if (list.id == IDC_OPT_VIGNETTE_COLOR) {
    OnVignetteColor(dialog, value);
    return;
  }
  if (list.choices != nullptr) {
    // The custom item waits for its dialog; a listed value leaves the custom one.
    if (value == list.choices->count - 1) return;
    list.choices->choose(s, value);
    WriteCustomItem(dialog, list, s);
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
        case CBN_KILLFOCUS:
          // Left on a custom item whose dialog never ran: back to the value.
          if (list->choices != nullptr && Selected(dialog, id) != ValueShown(*list, *session->settings))
            SyncControls(dialog);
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
