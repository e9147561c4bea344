// The modal processing dialog that is open while a batch runs.
#pragma once

#include <windows.h>

#include <string>

#include "batch/drop_list.h"
#include "settings/output_settings.h"

namespace korvane {

// What a batch takes from the window that starts it.
struct BatchLaunch {
  HINSTANCE instance = nullptr;              // holds the dialog's template
  HWND owner = nullptr;                      // owns the dialog and a set-up failure's message box
  const OutputSettings* settings = nullptr;  // copied as the batch starts
  std::u16string programFolder;              // where the output folder and the history file go
  // Called on this thread once a batch has ended without its history entry.
  void (*historyNotWritten)() = nullptr;
  // Called on this thread once a batch has stopped because the disk is full,
  // with its output folder.
  void (*diskFull)(const std::u16string& outputFolder) = nullptr;
};

// Starts a batch for `list` behind the processing dialog and returns when
// the dialog has closed: by itself when every file converted, else once the
// user has read the end. A cancelled batch may still be finishing its file
// then (its history entry is looked at when it is waited for); a batch still
// finishing from before is waited for first, so two batches never run at
// once.
void RunBatchWithProgress(const BatchLaunch& launch, DropList list);

// The processing dialog while it is open, else null.
HWND ProcessingDialogWindow();
// Whether it shows the end of a batch with failures (the counts, the first
// reasons, buttons for the report and the folder), which stays until closed.
bool ProcessingDialogShowsEnd();
// Closes it: a batch under way is cancelled as by "中断"; an end is closed.
void CloseProcessingDialog();
// Whether a processing dialog owned by `owner` closed less than `ms`
// milliseconds ago: an Esc meant for it (pressed twice, or just as the batch
// ended) then reaches the window behind it.
bool ProcessingDialogClosedWithin(HWND owner, DWORD ms);

// Waits until no batch is running, still answering messages sent to this
// thread's windows meanwhile.
void WaitForRunningBatch();

// The view mode the window shows now; a batch finishing after a change
// writes it into the history file's letter.
void NoteViewMode(bool compact);

// Whether a finished batch, and the end's buttons, ask the shell to open
// the output folder or the report (on by default; tests that drive many
// batches turn it off).
void SetOpenOutputFolders(bool open);

}  // namespace korvane
