// One batch: a DropList in, a time-stamped output folder out, with its
// report, a history entry, the folder opened and a beep. The worker runs on
// its own thread and talks to its host (the processing dialog, or the
// command line) only through BatchHost.
//
// The worker starts the entries in drop order and converts up to `jobs` files
// at the same time on threads of its own; folders and names that are not
// JPEG names take no such thread. Everything the host and the files see is
// what one file after the other gives: report blocks in drop order, each
// written once every earlier one is; the progress shows the lowest-numbered
// entry still under way.
//
// Each BatchWorker owns its list and its cancel flag, so two batches never
// share either. A program that keeps one batch at a time holds the running
// worker and, on a new drop while a cancelled one is still finishing its
// file, waits for it (Wait) or refuses the drop; Done tells which case it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/drop_list.h"
#include "batch/report_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "settings/output_settings.h"

namespace korvane {

// What the host learns of each entry, after its report lines are written.
struct EntryResult {
  std::uint32_t index = 0;  // 0-based
  std::u16string fileName;  // the shown name: a photo found in a dropped folder has its path from it
  bool folder = false;
  bool converted = false;
  std::u16string resultText;  // the converter's line; empty for a folder
};

// The host's side. Every call comes from the worker's thread; Finished is the
// last, and the host must not destroy the worker from inside any of them.
class BatchHost {
 public:
  virtual ~BatchHost() = default;
  // The program folder, asked for anew for each batch.
  virtual std::u16string AppFolder() = 0;
  virtual void ShowSummary(const std::u16string& text) = 0;
  virtual void ShowIndex(const std::u16string& text) = 0;
  virtual void ShowTotal(const std::u16string& text) = 0;
  virtual void ShowFileName(const std::u16string& text) = 0;
  virtual void EntryDone(const EntryResult&) {}
  // How many of the batch's entries have been listed, of how many: 0 once
  // the total is known, then after each EntryDone.
  virtual void ShowProgress(std::uint32_t /*done*/, std::uint32_t /*total*/) {}
  // A set-up failure ("Fail to ..."), shown modally with caption "Error".
  virtual void ShowError(const std::u16string& message) = 0;
  virtual void OpenFolder(const std::u16string& folder) = 0;
  // The view mode for the history file's letter at the batch's end, asked
  // while the file is held: the window may have changed it meanwhile.
  virtual bool CompactViewNow(bool atBatchStart) { return atBatchStart; }
  virtual void Beep() = 0;
  virtual void Finished() = 0;
};

constexpr std::uint32_t kMaxBatchJobs = 16;

// Files converted at once when nothing else is asked for: one per logical
// processor, at most kMaxBatchJobs.
std::uint32_t DefaultBatchJobs();

struct BatchOutcome {
  bool started = false;  // the output folder and the report were made
  std::uint32_t count = 0;  // the entries: dropped files, photos found in dropped folders, folders without one
  std::int32_t successCount = 0;
  std::uint32_t folderCount = 0;
  std::uint32_t convertibleCount = 0;  // entries handed to the converter
  bool aborted = false;  // left early by a cancel (a cancel during the last entry is not one)
  // An output or the report did not fit on the disk: no file was started
  // after it, and the report ends with kDiskFullLine.
  bool diskFull = false;
  platform::LocalTime batchTime;
  std::u16string dstFolder;
  std::optional<std::u16string> sourceFolderText;  // folder of the first reached entry
  std::u16string failure;                          // the set-up failure message, if any
  bool historyNotWritten = false;  // the batch's entry could not go into the history file: the host says so
};

class BatchWorker {
 public:
  // Every file of the batch takes `settings`, the options as they were when
  // the batch was dropped; `host` must outlive the worker. `jobs` (1 to
  // kMaxBatchJobs) files are converted at the same time.
  BatchWorker(DropList list, const OutputSettings& settings, BatchHost& host, std::uint32_t jobs = 1);
  ~BatchWorker();  // waits for a running thread
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  // Runs the batch on a new thread; false when no thread could be had (the
  // batch then has not begun and Finished is not called).
  bool Start();
  // Runs the batch on the calling thread.
  void Run();

  // No entry starts after it (nor the batch, while it waits for its
  // folder); the entries under way are finished and listed.
  void RequestCancel() { cancelRequested_.store(true); }
  bool CancelRequested() const { return cancelRequested_.load(); }

  // True once the batch has ended (right before Finished is sent).
  bool Done() const { return done_.load(std::memory_order_acquire); }
  void Wait() { thread_.Join(); }
  // Valid once Done.
  const BatchOutcome& Outcome() const { return outcome_; }

 private:
  void RunSteps();
  void RunEntries(ReportFile& report);

  DropList list_;
  std::vector<BatchEntry> entries_;  // the list as the batch converts it
  const OutputSettings settings_;
  BatchHost& host_;
  std::uint32_t jobs_;
  std::atomic<bool> cancelRequested_{false};
  std::atomic<bool> done_{false};
  BatchOutcome outcome_;
  platform::Thread thread_;
};

}  // namespace korvane
