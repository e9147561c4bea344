#include "batch/win32/processing_dialog.h"

#include <commctrl.h>
#include <objbase.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "batch/batch_worker.h"
#include "batch/end_summary.h"
#include "batch/result_report.h"
#include "batch/win32/taskbar_button.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "resource_ids.h"
#include "win32/wide_text.h"

namespace korvane {
namespace {

constexpr wchar_t kTitleAnimation[] = L"Processing.........";  // "Processing" and nine dots
constexpr wchar_t kEndTitle[] = L"処理結果";
// Posted by the worker after each listed entry: wParam done, lParam total.
constexpr UINT kProgressMessage = WM_APP + 1;
// The controls of a batch's end; every other control hides then.
constexpr int kEndControls[] = {IDC_END_SUMMARY, IDC_END_OPEN_REPORT, IDC_END_OPEN_FOLDER, IDC_END_CLOSE};

std::atomic<bool> openOutputFolders{true};
std::atomic<bool> viewIsCompact{false};
HWND openDialog = nullptr;
bool dialogShowsEnd = false;  // the open dialog shows a batch's end
DWORD closedAt = 0;         // tick count when the dialog last closed
HWND closedOwner = nullptr;  // the window it closed over
int titlePhase = 0;  // step of the animated title, 0..9, going on from batch to batch

// The shell wants COM on the calling thread; the worker's has none.
void OpenInShell(const std::u16string& path) {
  if (!openOutputFolders.load()) return;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  platform::OpenWithShell(0, path);
  if (SUCCEEDED(com)) CoUninitialize();
}

// The worker's side of the dialog. Its calls come from the worker thread;
// once the dialog has closed they reach no window.
class ProcessingHost : public BatchHost {
 public:
  std::atomic<HWND> dialog{nullptr};
  HWND owner = nullptr;
  std::u16string programFolder;
  std::atomic<std::uint32_t> converted{0};
  std::atomic<std::uint32_t> failed{0};

  std::u16string AppFolder() override { return programFolder; }
  void ShowSummary(const std::u16string& text) override { SetField(IDC_PROGRESS_SUMMARY, text); }
  void ShowIndex(const std::u16string& text) override { SetField(IDC_PROGRESS_INDEX, text); }
  void ShowTotal(const std::u16string& text) override { SetField(IDC_PROGRESS_TOTAL, text); }
  void ShowFileName(const std::u16string& text) override { SetField(IDC_PROGRESS_FILE, text); }
  void EntryDone(const EntryResult& e) override {
    if (e.folder) return;
    if (e.converted) {
      ++converted;
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (firstFailures_.size() < kShownFailures) firstFailures_.push_back({e.fileName, e.resultText});
    }
    ++failed;
  }
  void ShowProgress(std::uint32_t done, std::uint32_t total) override {
    if (HWND d = dialog.load()) PostMessageW(d, kProgressMessage, done, total);
  }
  void ShowError(const std::u16string& message) override {
    MessageBoxW(owner, Wide(message).c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
  // A batch with failures leaves the folder to the end's buttons, so that
  // the summary is not hidden behind it. No owner: the interface thread may
  // be waiting for this worker.
  void OpenFolder(const std::u16string& folder) override {
    if (failed.load() == 0) OpenInShell(folder);
  }
  void Beep() override {
    if (failed.load() == 0) platform::InformationBeep();
    else MessageBeep(MB_ICONWARNING);
  }
  bool CompactViewNow(bool) override { return viewIsCompact.load(); }
  void Finished() override {
    if (HWND d = dialog.load()) PostMessageW(d, WM_COMMAND, IDOK, 0);
  }

  std::vector<FailedFile> FirstFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return firstFailures_;
  }

 private:
  void SetField(int id, const std::u16string& text) {
    if (HWND d = dialog.load()) SetDlgItemTextW(d, id, Wide(text).c_str());
  }
  std::mutex mutex_;
  std::vector<FailedFile> firstFailures_;
};

// The one batch of the process; the host lives as long as its worker.
struct RunningBatch {
  std::unique_ptr<ProcessingHost> host;
  std::unique_ptr<BatchWorker> worker;
  bool started = false;  // the worker's thread runs (or ran)
  // The launcher's, until the ended batch's outcome has been looked at.
  void (*historyNotWritten)() = nullptr;
  void (*diskFull)(const std::u16string& outputFolder) = nullptr;
  bool lookedAt = false;
};
RunningBatch running;

// Once the batch has ended, on the interface thread, once: tells the
// launcher when the disk was full and when its history entry could not be
// written.
void LookAtOutcome() {
  if (!running.worker || !running.worker->Done() || running.lookedAt) return;
  running.lookedAt = true;
  // Copied first: a message box's loop may see a new batch replace this one.
  const BatchOutcome out = running.worker->Outcome();
  void (*const historyNotWritten)() = running.historyNotWritten;
  if (out.diskFull && running.diskFull != nullptr) running.diskFull(out.dstFolder);
  if (out.historyNotWritten && historyNotWritten != nullptr) historyNotWritten();
}

void CloseDialog(HWND dialog) {
  KillTimer(dialog, IDT_PROGRESS);
  Sleep(100);
  running.host->dialog.store(nullptr);
  openDialog = nullptr;
  dialogShowsEnd = false;
  closedAt = GetTickCount();
  closedOwner = GetWindow(dialog, GW_OWNER);
  ClearTaskbarProgress(closedOwner);
  EndDialog(dialog, IDOK);
}

void ShowProgress(HWND dialog, std::uint32_t done, std::uint32_t total) {
  const bool failed = running.host->failed.load() > 0;
  HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
  SendMessageW(bar, PBM_SETPOS, done, 0);
  if (failed) SendMessageW(bar, PBM_SETSTATE, PBST_ERROR, 0);
  ShowTaskbarProgress(GetWindow(dialog, GW_OWNER), done, total, failed);
}

// The end of a batch with failures: the counts, the first reasons and the
// buttons take the dialog's place, at their own size, around its centre.
void ShowEnd(HWND dialog) {
  KillTimer(dialog, IDT_PROGRESS);
  dialogShowsEnd = true;
  const std::u16string text = BatchEndText(running.host->converted.load(), running.host->failed.load(),
                                           running.host->FirstFailures());
  SetDlgItemTextW(dialog, IDC_END_SUMMARY, Wide(text).c_str());
  RECT fits{};
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(c);
    bool end = false;
    for (int e : kEndControls) end = end || e == id;
    ShowWindow(c, end ? SW_SHOW : SW_HIDE);
    if (!end) continue;
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    UnionRect(&fits, &fits, &r);
  }
  RECT margin = {0, 0, 7, 7};
  MapDialogRect(dialog, &margin);
  RECT client = {0, 0, fits.right + margin.right, fits.bottom + margin.bottom};
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  RECT now{};
  GetWindowRect(dialog, &now);
  const int w = client.right - client.left, h = client.bottom - client.top;
  int x = (now.left + now.right - w) / 2, y = (now.top + now.bottom - h) / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    x = x + w > work.right ? work.right - w : x;
    y = y + h > work.bottom ? work.bottom - h : y;
    x = x < work.left ? work.left : x;
    y = y < work.top ? work.top : y;
  }
  SetWindowPos(dialog, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(dialog, kEndTitle);
  SendMessageW(dialog, DM_SETDEFID, IDC_END_CLOSE, 0);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_END_CLOSE)), TRUE);
}

INT_PTR CALLBACK ProcessingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      openDialog = dialog;
      dialogShowsEnd = false;
      running.host->dialog.store(dialog);
      running.started = running.worker->Start();
      if (!running.started) {
        CloseDialog(dialog);
        return TRUE;
      }
      SetTimer(dialog, IDT_PROGRESS, 200, nullptr);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:  // "中断" or Esc: the file under way is still finished
          CloseProcessingDialog();
          return TRUE;
        case IDOK:  // the worker has finished (or Enter at the end)
          if (dialogShowsEnd) {
            CloseDialog(dialog);
            return TRUE;
          }
          if (!running.worker->Done()) return TRUE;  // Enter while the batch runs
          FlashIfInBackground(GetWindow(dialog, GW_OWNER));
          if (running.host->failed.load() > 0 && running.worker->Outcome().started) {
            ShowEnd(dialog);
          } else {
            CloseDialog(dialog);
          }
          return TRUE;
        case IDC_END_CLOSE:
          CloseDialog(dialog);
          return TRUE;
        case IDC_END_OPEN_REPORT:
          OpenInShell(JoinPath(running.worker->Outcome().dstFolder, kReportFileName));
          return TRUE;
        case IDC_END_OPEN_FOLDER:
          OpenInShell(running.worker->Outcome().dstFolder);
          return TRUE;
      }
      return FALSE;
    case kProgressMessage:
      if (!dialogShowsEnd) ShowProgress(dialog, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
      return TRUE;
    case WM_TIMER: {
      // "Processing" and 0 to 9 dots, going on from the previous batch.
      const std::wstring title(kTitleAnimation, 10 + titlePhase);
      SetWindowTextW(dialog, title.c_str());
      titlePhase = (titlePhase + 1) % 10;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

void SetOpenOutputFolders(bool open) { openOutputFolders.store(open); }

void NoteViewMode(bool compact) { viewIsCompact.store(compact); }

HWND ProcessingDialogWindow() { return openDialog; }

bool ProcessingDialogShowsEnd() { return openDialog != nullptr && dialogShowsEnd; }

void CloseProcessingDialog() {
  if (openDialog == nullptr) return;
  if (!dialogShowsEnd) running.worker->RequestCancel();
  CloseDialog(openDialog);
}

bool ProcessingDialogClosedWithin(HWND owner, DWORD ms) {
  return owner != nullptr && owner == closedOwner && GetTickCount() - closedAt < ms;
}

void WaitForRunningBatch() {
  if (!running.worker) return;
  while (running.started && !running.worker->Done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  running.worker->Wait();
  LookAtOutcome();
  running.worker.reset();
  running.host.reset();
  running.started = false;
}

void RunBatchWithProgress(const BatchLaunch& launch, DropList list) {
  WaitForRunningBatch();
  NoteViewMode(launch.settings->compactView != 0);
  running.host = std::make_unique<ProcessingHost>();
  running.host->owner = launch.owner;
  running.host->programFolder = launch.programFolder;
  running.historyNotWritten = launch.historyNotWritten;
  running.diskFull = launch.diskFull;
  running.lookedAt = false;
  running.worker =
      std::make_unique<BatchWorker>(std::move(list), *launch.settings, *running.host, DefaultBatchJobs());
  DialogBoxParamW(launch.instance, MAKEINTRESOURCEW(IDD_PROCESSING), launch.owner, ProcessingDialogProc, 0);
  LookAtOutcome();
}

}  // namespace korvane
