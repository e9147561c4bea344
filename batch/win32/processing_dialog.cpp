#include "batch/win32/processing_dialog.h"

#include <objbase.h>

#include <atomic>
#include <memory>

#include "batch/batch_worker.h"
#include "platform/shell.h"
#include "resource_ids.h"
#include "win32/wide_text.h"

namespace korvane {
namespace {

constexpr wchar_t kTitleAnimation[] = L"Processing.........";  // "Processing" and nine dots

std::atomic<bool> openOutputFolders{true};
std::atomic<bool> viewIsCompact{false};
HWND openDialog = nullptr;
DWORD closedAt = 0;         // tick count when the dialog last closed
HWND closedOwner = nullptr;  // the window it closed over
int titlePhase = 0;  // step of the animated title, 0..9, going on from batch to batch

// The worker's side of the dialog. Its calls come from the worker thread;
// once the dialog has closed they reach no window.
class ProcessingHost : public BatchHost {
 public:
  std::atomic<HWND> dialog{nullptr};
  HWND owner = nullptr;
  std::u16string programFolder;

  std::u16string AppFolder() override { return programFolder; }
  void ShowSummary(const std::u16string& text) override { SetField(IDC_PROGRESS_SUMMARY, text); }
  void ShowIndex(const std::u16string& text) override { SetField(IDC_PROGRESS_INDEX, text); }
  void ShowTotal(const std::u16string& text) override { SetField(IDC_PROGRESS_TOTAL, text); }
  void ShowFileName(const std::u16string& text) override { SetField(IDC_PROGRESS_FILE, text); }
  void ShowError(const std::u16string& message) override {
    MessageBoxW(owner, Wide(message).c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
  // No owner: the interface thread may be waiting for this worker. The shell
  // wants COM on the calling thread.
  void OpenFolder(const std::u16string& folder) override {
    if (!openOutputFolders.load()) return;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    platform::OpenWithShell(0, folder);
    if (SUCCEEDED(com)) CoUninitialize();
  }
  void Beep() override { platform::InformationBeep(); }
  bool CompactViewNow(bool) override { return viewIsCompact.load(); }
  void Finished() override {
    if (HWND d = dialog.load()) PostMessageW(d, WM_COMMAND, IDOK, 0);
  }

 private:
  void SetField(int id, const std::u16string& text) {
    if (HWND d = dialog.load()) SetDlgItemTextW(d, id, Wide(text).c_str());
  }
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
  closedAt = GetTickCount();
  closedOwner = GetWindow(dialog, GW_OWNER);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ProcessingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      openDialog = dialog;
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
          running.worker->RequestCancel();
          CloseDialog(dialog);
          return TRUE;
        case IDOK:  // the worker has finished
          CloseDialog(dialog);
          return TRUE;
      }
      return FALSE;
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
