#include "dialogs/outline_shadow_dialog.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <cwchar>
#include <string>
#include <utility>

#include "dialogs/color_picker.h"
#include "dialogs/swatch.h"
#include "effects/outline_shadow.h"
#include "resource_ids.h"
#include "win32/scoped_win.h"

namespace korvane {
namespace {

using Params = OutlineShadowSettings;

// The dialog's state, behind DWLP_USER from WM_INITDIALOG on.
struct Session {
  OutputSettings* settings;  // the record the dialog edits
  DialogHost host;
  Params backup;  // the parameters as they were when the dialog opened, for Cancel
};

// One fill group: its six radio buttons in FillChoice order, its fields and
// the placeholder of its custom colour's swatch.
struct FillGroup {
  int radios[kFillChoiceCount];
  FillFields fields;
  int swatch;
};

// In the order in which a click is tested against the swatches.
const FillGroup kGroups[] = {
    {{IDC_OS_BACKGROUND_ORIGINAL, IDC_OS_BACKGROUND_WHITE, IDC_OS_BACKGROUND_BLACK, IDC_OS_BACKGROUND_CUSTOM,
      IDC_OS_BACKGROUND_RANDOM_VIVID, IDC_OS_BACKGROUND_RANDOM_PALE},
     kBackgroundFill, IDC_OS_BACKGROUND_SWATCH},
    {{IDC_OS_OUTLINE_NONE, IDC_OS_OUTLINE_WHITE, IDC_OS_OUTLINE_BLACK, IDC_OS_OUTLINE_CUSTOM,
      IDC_OS_OUTLINE_RANDOM_VIVID, IDC_OS_OUTLINE_RANDOM_PALE},
     kOutlineLayer.fill, IDC_OS_OUTLINE_SWATCH},
    {{IDC_OS_SHADOW_NONE, IDC_OS_SHADOW_WHITE, IDC_OS_SHADOW_BLACK, IDC_OS_SHADOW_CUSTOM,
      IDC_OS_SHADOW_RANDOM_VIVID, IDC_OS_SHADOW_RANDOM_PALE},
     kShadowLayer.fill, IDC_OS_SHADOW_SWATCH},
};

struct CheckBox {
  int id;
  std::uint8_t Params::*flag;
};

// The two boxes under the background group.
const CheckBox kCheckBoxes[] = {
    {IDC_OS_OUTLINE_UNDER_SHADOW, &Params::outlineUnderShadow},
    {IDC_OS_SHADOW_TAKES_OUTLINE_COLOR, &Params::shadowTakesOutlineColor},
};

// The level slider, its value text and the three check boxes of one layer.
struct LayerControls {
  LayerFields fields;
  int slider;
  int levelText;
  CheckBox boxes[3];
};

constexpr LayerControls Controls(const LayerFields& fields, int slider, int levelText, int groupingBox,
                                 int smoothingBox, int beforeBlurBox) {
  return {fields,
          slider,
          levelText,
          {{groupingBox, fields.grouping}, {smoothingBox, fields.smoothing}, {beforeBlurBox, fields.beforeBlur}}};
}

const LayerControls kLayers[] = {
    Controls(kOutlineLayer, IDC_OS_OUTLINE_LEVEL, IDC_OS_OUTLINE_LEVEL_TEXT, IDC_OS_OUTLINE_GROUPING,
             IDC_OS_OUTLINE_SMOOTHING, IDC_OS_OUTLINE_BEFORE_BLUR),
    Controls(kShadowLayer, IDC_OS_SHADOW_LEVEL, IDC_OS_SHADOW_LEVEL_TEXT, IDC_OS_SHADOW_GROUPING,
             IDC_OS_SHADOW_SMOOTHING, IDC_OS_SHADOW_BEFORE_BLUR),
};

// The check box `id`, under the background group or in a layer; nullptr for
// any other control.
const CheckBox* CheckBoxOf(int id) {
  for (const CheckBox& box : kCheckBoxes)
    if (box.id == id) return &box;
  for (const LayerControls& layer : kLayers)
    for (const CheckBox& box : layer.boxes)
      if (box.id == id) return &box;
  return nullptr;
}

void ShowCheckBox(HWND dialog, const CheckBox& box, const Params& p) {
  CheckDlgButton(dialog, box.id, p.*box.flag ? BST_CHECKED : BST_UNCHECKED);
}

// Absent before WM_INITDIALOG has stored it.
Session* SessionOf(HWND dialog) { return reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void SetSlider(HWND dialog, int id, int level) {
  HWND slider = GetDlgItem(dialog, id);
  SendMessageW(slider, TBM_SETRANGEMIN, FALSE, 0);
  SendMessageW(slider, TBM_SETRANGEMAX, FALSE, 255);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
  SendMessageW(slider, TBM_SETPOS, TRUE, level);
}

void SetSlidersAndBoxes(HWND dialog, const Params& p) {
  for (const LayerControls& layer : kLayers) SetSlider(dialog, layer.slider, p.*layer.fields.level);
  for (const CheckBox& box : kCheckBoxes) ShowCheckBox(dialog, box, p);
  for (const LayerControls& layer : kLayers)
    for (const CheckBox& box : layer.boxes) ShowCheckBox(dialog, box, p);
}

void SetRadios(HWND dialog, const Params& p) {
  for (const FillGroup& group : kGroups) {
    for (int id : group.radios) CheckDlgButton(dialog, id, BST_UNCHECKED);
    const int choice = p.*group.fields.choice;
    CheckDlgButton(dialog, group.radios[choice >= 1 && choice < kFillChoiceCount ? choice : 0], BST_CHECKED);
  }
}

void SetValueTexts(HWND dialog, const Params& p) {
  for (const LayerControls& layer : kLayers) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", static_cast<int>(p.*layer.fields.level));
    SetDlgItemTextW(dialog, layer.levelText, text);
  }
}

void OnPaint(HWND dialog, const Params& p) {
  const PaintDC paint(dialog);
  for (const FillGroup& group : kGroups)
    DrawSwatch(paint.get(), GetDlgItem(dialog, group.swatch), p.*group.fields.rgb);
}

// A click on a swatch picks its group's colour and chooses "カスタム",
// whatever the picker answers.
void OnLeftButton(HWND dialog, LPARAM position, Params& p) {
  POINT point = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ClientToScreen(dialog, &point);
  for (const FillGroup& group : kGroups) {
    if (!IsOverPlaceholder(GetDlgItem(dialog, group.swatch), point)) continue;
    PickColor(dialog, p.*group.fields.rgb, outlineCustomColors);
    p.*group.fields.choice = kFillCustom;
    return;
  }
}

// A radio button or check box of the dialog; false for any other control.
bool OnButton(HWND dialog, int id, Params& p) {
  for (const FillGroup& group : kGroups)
    for (int choice = 0; choice < kFillChoiceCount; ++choice)
      if (group.radios[choice] == id) {
        p.*group.fields.choice = choice;
        return true;
      }
  const CheckBox* box = CheckBoxOf(id);
  if (box == nullptr) return false;
  p.*box->flag ^= 1;
  // The box toggled by itself; this keeps it with the flag even when the
  // notification came without a click.
  ShowCheckBox(dialog, *box, p);
  return true;
}

int SliderPosition(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
}

// Handles one message besides opening, OK and Cancel. Whatever it changed,
// the caller then brings the controls, the random colours and the preview
// up to date.
void OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Params& p) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) != BN_CLICKED) return;
      if (id == IDC_OS_RESET) {
        p.Reset();  // the random colours stay
        SetSlidersAndBoxes(dialog, p);
        return;
      }
      OnButton(dialog, id, p);
      return;
    }
    case WM_HSCROLL:
      for (const LayerControls& layer : kLayers) p.*layer.fields.level = SliderPosition(dialog, layer.slider);
      SetValueTexts(dialog, p);
      return;
    case WM_LBUTTONDOWN:
      OnLeftButton(dialog, lParam, p);
      return;
    case WM_PAINT:
      OnPaint(dialog, p);
      return;
  }
}

// Screen readers name each slider by the hidden label before it; the name
// is also set outright, without the mnemonic's "(&X)", where the system
// takes annotations. `name` false takes them off again.
void NameSliders(HWND dialog, bool name) {
  UniqueCom<IAccPropServices> names;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(names.put()))))
    return;
  for (const auto [slider, label] : {std::pair{IDC_OS_OUTLINE_LEVEL, IDC_OS_OUTLINE_LEVEL_LABEL},
                                     std::pair{IDC_OS_SHADOW_LEVEL, IDC_OS_SHADOW_LEVEL_LABEL}}) {
    HWND control = GetDlgItem(dialog, slider);
    if (!name) {
      MSAAPROPID id = PROPID_ACC_NAME;
      names->ClearHwndProps(control, OBJID_CLIENT, CHILDID_SELF, &id, 1);
      continue;
    }
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, label, text, 64);
    std::wstring plain = text;
    plain = plain.substr(0, plain.find(L"(&"));
    names->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, plain.c_str());
  }
}

INT_PTR CALLBACK OutlineShadowDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) NameSliders(dialog, false);
  if (message == WM_INITDIALOG) {
    NameSliders(dialog, true);
    auto* session = reinterpret_cast<Session*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    const Params& p = session->settings->outlineShadow;
    session->backup = p;
    SetSlidersAndBoxes(dialog, p);
    SetRadios(dialog, p);
    SetValueTexts(dialog, p);
    return TRUE;  // the system sets the default focus
  }
  Session* session = SessionOf(dialog);
  if (session == nullptr) return FALSE;
  Params& p = session->settings->outlineShadow;
  // Taken per message: a message handled while the colour picker runs
  // compares against its own snapshot.
  const Params snapshot = p;

  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    if (p.Differs(session->backup)) {
      p = session->backup;
      session->host.RedrawPreview();
    }
    EndDialog(dialog, IDCANCEL);  // specialEffect stays as the caller set it
    return TRUE;
  }

  OnMessage(dialog, message, wParam, lParam, p);
  if (p.Differs(snapshot)) {
    PickRandomColors(p, GetTickCount());  // any change at all draws fresh random colours
    SetRadios(dialog, p);
    SetValueTexts(dialog, p);
    InvalidateRect(dialog, nullptr, FALSE);
    session->host.RedrawPreview();
  }
  return FALSE;
}

}  // namespace

INT_PTR OutlineShadowDialog(const DialogHost& host, OutputSettings& settings) {
  Session session{&settings, host, {}};
  return DialogBoxParamW(host.instance, MAKEINTRESOURCEW(IDD_OUTLINE_SHADOW), host.owner, OutlineShadowDialogProc,
                         reinterpret_cast<LPARAM>(&session));
}

}  // namespace korvane
