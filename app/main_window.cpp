#include "app/main_window.h"

#include <shellapi.h>

#include <cwchar>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/hand_over.h"
#include "app/live_preview.h"
#include "app/menu_marks.h"
#include "app/window_placement.h"
#include "batch/drop_list.h"
#include "batch/win32/processing_dialog.h"
#include "batch/win32/taskbar_button.h"
#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "resource_ids.h"

namespace korvane {
namespace {

constexpr DWORD kEscAfterBatchMs = 1000;

void OnCreate(HWND window) {
  appState.mainWindow = window;
  appState.windowDpi = QueryWindowDpi(window);
  FitClientArea(window);
  SetTimer(window, IDT_CLOCK, 1000, nullptr);
  SendMessageW(window, WM_TIMER, IDT_CLOCK, 0);
  LoadPreviewBitmap();
  DragAcceptFiles(window, TRUE);
  const std::u16string folder = U16(AppFolder());
  LoadSavedOptions(folder, appState.currentSettings);
  OptionsChanged();
  NoteHistoryWrite(WriteViewLetter(folder, appState.currentSettings.compactView != 0));
  // Paths on the command line (a drop on the program's icon, "Send to"):
  // their batch runs before the window creation returns, with the saved
  // options already in force.
  DropList arguments = DropList::FromArgumentText(U16(appState.commandArgs));
  if (arguments.Count() > 0) RunBatchWithProgress(BatchLaunchFrom(window), std::move(arguments));
}

void OnDestroy() {
  DetachTaskbarButton();
  DeletePreviewBitmap();
  FreePreviewBuffers();
  appState.monoSwatch.reset();
  appState.vignetteSwatch.reset();
  PostQuitMessage(0);
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  DrawPreview(dc);
  EndPaint(window, &ps);
}

void OnDrop(HWND window, HDROP drop) {
  DropList list = DropList::FromShellDrop(platform::ShellDrop(reinterpret_cast<std::intptr_t>(drop)));
  SetForegroundWindow(window);
  RunBatchWithProgress(BatchLaunchFrom(window), std::move(list));
}

}  // namespace

std::wstring AppFolder() { return appState.appFolder; }

void NoteHistoryWrite(bool written) {
  // Every later write would find the same read-only file, folder or full
  // disk: one message is enough.
  static bool said = false;
  if (written || said) return;
  said = true;
  const std::wstring path = Wide(HistoryFilePath(U16(AppFolder())));
  const std::wstring text = L"履歴ファイルに書き込めませんでした"
                            L"（読み取り専用、同じ名前のフォルダ、ディスクの空き不足など）。\n" +
                            path + L"\n設定と処理の履歴は保存されていません。";
  const HWND owner = IsWindow(appState.mainWindow) ? appState.mainWindow : nullptr;
  platform::ShowErrorMessage(reinterpret_cast<platform::WindowHandle>(owner), U16(text));
}

void NoteDiskFull(const std::u16string& outputFolder) {
  const std::wstring text = L"ディスクがいっぱいのため、処理を中断しました。\n" + Wide(outputFolder) +
                            L"\nディスクの空きを作ってから、残りのファイルをもう一度ドロップしてください。";
  const HWND owner = IsWindow(appState.mainWindow) ? appState.mainWindow : nullptr;
  platform::ShowErrorMessage(reinterpret_cast<platform::WindowHandle>(owner), U16(text));
}

void RedrawPreview() { InvalidateRect(appState.mainWindow, nullptr, TRUE); }

// The picture fills the whole client area, so the repaint need not clear it.
void OptionsChanged() {
  RefreshAllMenuMarks();
  RefreshSwatches();
  if (PreviewOutdated()) InvalidateRect(appState.mainWindow, nullptr, FALSE);
}

void UpdateTitleClock() {
  const platform::LocalTime t = platform::QueryLocalTime();
  wchar_t title[160];
  if (appState.currentSettings.compactView)
    std::swprintf(title, 160, L"%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
  else
    std::swprintf(title, 160, L"%ls %04d/%02d/%02d %02d:%02d:%02d", appState.appTitle.c_str(), t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
  SetWindowTextW(appState.mainWindow, title);
}

bool TranslateMainWindowKey(MSG* msg) {
  static const HACCEL keys = LoadAcceleratorsW(appState.hostInstance, MAKEINTRESOURCEW(IDA_MAIN_KEYS));
  return keys != nullptr && appState.mainWindow != nullptr &&
         TranslateAcceleratorW(appState.mainWindow, keys, msg) != 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TaskbarButtonCreatedMessage()) {
    AttachTaskbarButton();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_CLOSE:
      // Asked to close behind a batch's dialog (a batch's end that stays
      // open, or a batch under way): the dialog goes first, as by its own
      // button, and the window once its loop has returned.
      if (ProcessingDialogWindow() != nullptr) {
        CloseProcessingDialog();
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
      }
      KillTimer(window, IDT_CLOCK);
      DestroyWindow(window);
      return 0;
    case WM_KEYDOWN:
      // An Esc that was meant for the processing dialog does not end the program.
      if (wParam == VK_ESCAPE && ProcessingDialogClosedWithin(window, kEscAfterBatchMs)) return 0;
      if (const UINT command = CommandOfKey(wParam)) SendMessageW(window, WM_COMMAND, command, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_COMMAND:
      if (HandleMenuCommand(window, LOWORD(wParam))) return 0;
      break;
    case WM_TIMER:
      UpdateTitleClock();
      return 0;
    case WM_LBUTTONDOWN:
      SendMessageW(window, WM_COMMAND, IDM_OPTIONS_DIALOG, 0);
      return 0;
    case WM_SIZING:
      // The frame cannot be dragged: only the View commands change the size.
      GetWindowRect(window, reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_DPICHANGED:
      ApplyNewDpi(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DROPFILES:
      OnDrop(window, reinterpret_cast<HDROP>(wParam));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace korvane
