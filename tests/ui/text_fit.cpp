#include "ui/text_fit.h"

#include <commctrl.h>

#include <cstdio>

#include "platform/text.h"
#include "win32/scoped_win.h"
#include "win32/wide_text.h"

namespace korvane::testing {
namespace {

// The text as drawn: "&&" shows one ampersand, a single "&" underlines the
// next letter and takes no room.
std::wstring Shown(const std::wstring& text, bool prefixes) {
  if (!prefixes) return text;
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

std::wstring WindowText(HWND w) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(w, &text[0], static_cast<int>(text.size()))));
  return text;
}

// The room a control's text has: its client area less what the control
// draws beside the text.
struct Room {
  int width, height;
};

void Check(HWND control, std::vector<std::string>& found) {
  wchar_t cls[32] = {};
  GetClassNameW(control, cls, 32);
  const std::wstring kind = cls;
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if (!IsWindowVisible(control)) return;
  RECT client{};
  GetClientRect(control, &client);
  const int dpi = ScreenDpi();

  const WindowDC screen(nullptr);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  const SelectionGuard selected(screen.get(), font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.get(), &metrics);
  SIZE zero{};
  GetTextExtentPoint32W(screen.get(), L"0", 1, &zero);

  const auto report = [&](const std::wstring& text, int width, int height, int roomWidth, int roomHeight) {
    char line[400];
    std::snprintf(line, sizeof line, "control %d (%s) \"%s\": needs %d x %d, has %d x %d", GetDlgCtrlID(control),
                  Utf16ToUtf8(U16(kind)).c_str(), Utf16ToUtf8(U16(text)).c_str(), width, height, roomWidth,
                  roomHeight);
    found.push_back(line);
  };

  if (_wcsicmp(cls, L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
      return;
    if ((style & SS_ELLIPSISMASK) != 0) return;  // cut on purpose, with an ellipsis
    // Laid out as the control lays it out. A text of several lines is meant
    // line for line (labels beside their values): a wrapped line in it
    // moves every later one. A paragraph may wrap, inside the control.
    const std::wstring text = Shown(WindowText(control), (style & SS_NOPREFIX) == 0);
    const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    RECT need{0, 0, client.right, 0};
    DrawTextW(screen.get(), text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0));
    const int lines = static_cast<int>(Lines(text).size());
    const bool wrapped = lines > 1 && need.bottom > lines * metrics.tmHeight;
    if (need.right > client.right || need.bottom > client.bottom || wrapped)
      report(text, need.right, need.bottom, client.right, client.bottom);
    return;
  }

  std::vector<std::wstring> texts;  // each must fit `room` on one line
  Room room{client.right, client.bottom};
  if (_wcsicmp(cls, L"Button") == 0) {
    const LONG type = style & BS_TYPEMASK;
    const std::wstring text = Shown(WindowText(control), true);
    texts = {text};
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      // The raised edge and the focus rectangle inside it, on each side.
      room.width -= 2 * (2 * GetSystemMetrics(SM_CXEDGE) + 1);
      room.height -= 2 * (GetSystemMetrics(SM_CYEDGE) + 1);
    } else if (type == BS_GROUPBOX) {
      room.width -= 2 * metrics.tmAveCharWidth;  // the frame's line before and after the caption
      room.height = metrics.tmHeight;
    } else {
      // Check boxes and radio buttons: the box, then half a digit's gap.
      room.width -= MulDiv(13, dpi, 96) + zero.cx / 2 + 1;
    }
  } else if (_wcsicmp(cls, L"ComboBox") == 0) {
    // The closed list shows its choice beside the drop-down arrow.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(control, &info)) return;
    room = {info.rcItem.right - info.rcItem.left - 2, info.rcItem.bottom - info.rcItem.top};
    const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      item.resize(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&item[0]))));
      texts.push_back(item);
    }
  } else {
    return;
  }

  for (const std::wstring& text : texts) {
    SIZE size{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
    if (size.cx > room.width || metrics.tmHeight > room.height)
      report(text, size.cx, metrics.tmHeight, room.width, room.height);
  }
}

BOOL CALLBACK CheckChild(HWND child, LPARAM found) {
  Check(child, *reinterpret_cast<std::vector<std::string>*>(found));
  return TRUE;
}

}  // namespace

int ScreenDpi() {
  const WindowDC screen(nullptr);
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

std::vector<std::string> ClippedTexts(HWND parent) {
  std::vector<std::string> found;
  EnumChildWindows(parent, CheckChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool MenuBarOnOneLine(HWND window) {
  const HMENU menu = GetMenu(window);
  const int count = GetMenuItemCount(menu);
  RECT first{};
  if (count <= 0 || !GetMenuItemRect(window, menu, 0, &first)) return false;
  for (int i = 1; i < count; ++i) {
    RECT item{};
    if (!GetMenuItemRect(window, menu, i, &item) || item.top != first.top) return false;
  }
  return true;
}

bool CaptionFits(HWND window) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  const UniqueFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
  const WindowDC screen(nullptr);
  const SelectionGuard selected(screen.get(), font.get());
  const std::wstring title = WindowText(window);
  SIZE text{};
  GetTextExtentPoint32W(screen.get(), title.c_str(), static_cast<int>(title.size()), &text);
  RECT r{};
  GetWindowRect(window, &r);
  // Frame, icon and a gap on the left; the minimise, maximise and close
  // buttons on the right.
  const int room = (r.right - r.left) - 2 * GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXSMICON) -
                   2 * GetSystemMetrics(SM_CXEDGE) - 3 * metrics.iCaptionWidth;
  return text.cx <= room;
}

}  // namespace korvane::testing
