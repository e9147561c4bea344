#include "dialogs/number_dialog.h"

#include <limits>

namespace korvane {
namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();

// Box `id` as a whole number: a number too long for the type reads as
// INT32_MAX. False for any character but digits and the blanks a pasted
// text may carry around them (ES_NUMBER stops only typing).
bool ReadWholeNumber(HWND dialog, int id, std::int32_t* value) {
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, id, text, 32);
  const wchar_t* p = text;
  while (*p == L' ') ++p;
  std::int64_t n = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p)
    if (n <= kLargest) n = n * 10 + (*p - L'0');
  while (*p == L' ') ++p;
  if (*p != 0) return false;
  *value = static_cast<std::int32_t>(n > kLargest ? kLargest : n);
  return true;
}

void Refuse(HWND dialog, int id, const wchar_t* message) {
  MessageBoxW(dialog, message, L"Error", MB_OK | MB_ICONEXCLAMATION);
  HWND field = GetDlgItem(dialog, id);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
  SendMessageW(field, EM_SETSEL, 0, -1);
}

// Takes the boxes' values when they make sense, else refuses them.
bool TakeValues(HWND dialog, NumberRequest& request) {
  std::int32_t typed[2] = {};
  for (int i = 0; i < request.fieldCount; ++i) {
    if (!ReadWholeNumber(dialog, request.fields[i], &typed[i])) {
      Refuse(dialog, request.fields[i], request.notANumber);
      return false;
    }
  }
  int atFault = 0;
  if (const wchar_t* message = request.refusal(typed, &atFault)) {
    Refuse(dialog, request.fields[atFault], message);
    return false;
  }
  for (int i = 0; i < request.fieldCount; ++i) request.values[i] = typed[i];
  return true;
}

INT_PTR CALLBACK NumberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* request = reinterpret_cast<const NumberRequest*>(lParam);
      for (int i = 0; i < request->fieldCount; ++i) {
        SetDlgItemInt(dialog, request->fields[i], static_cast<UINT>(request->values[i]), FALSE);
        SendDlgItemMessageW(dialog, request->fields[i], EM_LIMITTEXT, request->maxDigits, 0);
      }
      return TRUE;  // the focus on the first box, its text selected
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (TakeValues(dialog, *reinterpret_cast<NumberRequest*>(GetWindowLongPtrW(dialog, DWLP_USER))))
            EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

bool AskNumbers(const DialogHost& host, NumberRequest& request) {
  return DialogBoxParamW(host.instance, MAKEINTRESOURCEW(request.templateId), host.owner, NumberDialogProc,
                         reinterpret_cast<LPARAM>(&request)) == IDOK;
}

}  // namespace korvane
