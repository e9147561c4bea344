#include "app/entry.h"

#include <commctrl.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/window_placement.h"
#include "batch/win32/processing_dialog.h"
#include "history/history_file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "resource_ids.h"
#include "win32/scoped_win.h"

namespace korvane {
namespace {

constexpr wchar_t kInstanceMutexName[] = L"Zorvik loves his family.";
// How long a second copy waits for a first one that has no window any more
// (it is only finishing a cancelled batch) before it gives up.
constexpr DWORD kFirstCopyWaitMs = 10000;
constexpr DWORD kFirstCopyPollMs = 100;

std::wstring LoadText(UINT id) {
  wchar_t buffer[100] = {};
  LoadStringW(appState.hostInstance, id, buffer, 100);
  return buffer;
}

// Brings the running copy's window forward, restoring it when minimised.
bool BringFirstCopyForward() {
  HWND other = FindWindowW(appState.appClassName.c_str(), nullptr);
  if (other == nullptr) return false;
  if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
  SetForegroundWindow(other);
  return true;
}

// Another copy holds the mutex. When it shows its window, that comes forward
// and this copy ends (false). When it has none, it is ending (its window
// closed while a cancelled batch finishes): this copy waits for the mutex and
// then runs as the first copy, with its own batch (true).
bool WaitForFirstCopyToEnd(HANDLE mutex) {
  for (DWORD waited = 0; waited < kFirstCopyWaitMs; waited += kFirstCopyPollMs) {
    if (BringFirstCopyForward()) return false;
    const DWORD got = WaitForSingleObject(mutex, kFirstCopyPollMs);
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return true;
  }
  return false;
}

// The folder for batches and the history file: the program file's own,
// whatever the working folder. One that takes no file (read-only, under
// Program Files, an archive's temporary copy) gives way to Pictures'
// "Korvaneリサイズ", and the user is told why, once, at start.
void ChooseAppFolder() {
  const std::u16string pictures = platform::QueryPicturesFolder();
  const platform::AppFolderChoice choice =
      platform::ChooseAppFolder(pictures.empty() ? pictures : JoinPath(pictures, u"Korvaneリサイズ"));
  appState.appFolder = Wide(choice.folder);
  if (choice.place == platform::AppFolderPlace::kProgramFolder) return;
  const bool moved = choice.folder != choice.programFolder;
  std::wstring text;
  if (choice.place == platform::AppFolderPlace::kArchiveCopy) {
    text = L"ZIP ファイルの中から直接起動されています。\n"
           L"この場所は一時フォルダーで、後で Windows に削除されます。\n" +
           Wide(choice.programFolder) +
           L"\n\nZIP ファイルをすべて展開してから、展開先のフォルダーで起動してください。";
  } else {
    text = L"プログラムのフォルダーに書き込めません。\n" + Wide(choice.programFolder);
  }
  text += moved ? L"\n\n出力フォルダーと履歴は次の場所に保存します。\n" + appState.appFolder
                : std::wstring(L"\n\n出力フォルダーと履歴を保存できる場所がありません。");
  MessageBoxW(nullptr, text.c_str(), appState.appTitle.c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace

int RunApplication(HINSTANCE instance, const wchar_t* args, int showMode) {
  appState.hostInstance = instance;
  // The Outline & Shadow dialog holds trackbars.
  const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  appState.commandArgs = args != nullptr ? args : L"";
  appState.appTitle = LoadText(IDS_APP_TITLE);
  appState.appClassName = LoadText(IDS_APP_CLASS);
  RegisterMainWindowClass();

  UniqueKernelHandle mutex(CreateMutexW(nullptr, TRUE, kInstanceMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS && !WaitForFirstCopyToEnd(mutex.get())) return 0;
  // COM, apartment-threaded, for the thread's whole life: the shell wants it
  // before it opens anything.
  const ScopedCom com;

  ChooseAppFolder();
  ReadViewMode(U16(appState.appFolder), appState.currentSettings);
  if (CreateMainWindow(showMode) == nullptr) {
    ReleaseMutex(mutex.get());
    return 0;
  }

  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateMainWindowKey(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // A cancelled batch may still be finishing its file and its history entry.
  WaitForRunningBatch();
  ReleaseMutex(mutex.get());
  return static_cast<int>(msg.wParam);
}

}  // namespace korvane
