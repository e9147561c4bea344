/*
 * Runs one command-line batch: it parses the arguments, answers help, version and kernels at once,
 * prepares the program folder and the settings, then converts the files through a BatchWorker that
 * a ConsoleHost watches. The running worker is kept in a shared atomic so the interrupt callback
 * can ask it to stop after the files under way. The exit status comes from the batch outcome: a
 * full disk first, then an unwritten history, then any file left unconverted.
 */
#include "cli/run.h"

#include <atomic>

#include "batch/batch_worker.h"
#include "cli/console_host.h"
#include "cli/options.h"
#include "history/history_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane::cli {
namespace {

// Holds the worker only between the store before Run() and the store after it, so an interrupt
// outside that span does nothing.
std::atomic<BatchWorker*> runningWorker{nullptr};

void OnInterrupt() {
  if (BatchWorker* worker = runningWorker.load()) worker->RequestCancel();
}

// Said once per run, whichever write found it out.
void SayHistoryNotWritten(const std::u16string& folder) {
  platform::WriteStderr(u"korvane-resize: cannot write the history file " +
                        EscapedControls(platform::DisplayPath(HistoryFilePath(folder))) +
                        u" (read-only, a folder, or the disk is full?): the batch's entry and the options "
                        u"are not saved\n");
}

// Ctrl+C, a closed terminal (SIGHUP) and SIGTERM alike.
constexpr char kStopNotice[] =
    "\nStopping after the files under way (Ctrl+C again to quit at once).\n";

// Every argument or folder problem ends with kNotStarted (2), before any setting is read or file
// touched.
int Fail(const std::u16string& message) {
  platform::WriteStderr(u"korvane-resize: " + message + u"\nTry 'korvane-resize --help'.\n");
  return kNotStarted;
}

}  // namespace

int RunCommandLine(const std::vector<std::u16string>& args) {
  // A reader that goes away (`| head`) leaves the batch to finish and write
  // its report and history entry.
  platform::KeepRunningOnClosedPipes();
  CliOptions options;
  std::u16string error;
  if (!ParseArguments(args, &options, &error)) return Fail(error);
  if (options.help) {
    platform::WriteStdout(HelpText());
    return kAllConverted;
  }
  if (options.version) {
    platform::WriteStdout(VersionText());
    return kAllConverted;
  }
  if (options.kernels) {
    platform::WriteStdout(KernelsText());
    return kAllConverted;
  }
  if (options.files.empty()) return Fail(u"no FILE to convert");
  for (const std::u16string& file : options.files)
    if (file.empty()) return Fail(u"an empty FILE name");

  // A relative program folder is made absolute here, so later messages and the history file path
  // do not depend on where paths are resolved.
  std::u16string folder = options.programFolder.empty() ? platform::QueryCurrentDirectory()
                                                        : platform::FullPath(options.programFolder);
  const platform::PathAttributes where = platform::QueryAttributes(folder);
  if (where.exists && !where.directory) return Fail(u"the program folder is a file: " + EscapedControls(folder));
  if (!where.exists && !platform::MakeFolders(folder))
    return Fail(u"cannot create the program folder " + EscapedControls(folder));

  // As the program starts: the view mode, then the saved options, then the
  // view letter (which makes the history file on a first run).
  OutputSettings settings;
  ReadViewMode(folder, settings);
  // The command-line changes below apply over either start, reset or saved.
  if (options.reset) settings.Reset();
  else LoadSavedOptions(folder, settings);
  for (const auto& change : options.changes) change(settings);
  // Remembered so the history warning is written at most once per run, even if the batch's own
  // write fails too.
  bool historyWritten = WriteViewLetter(folder, settings.compactView != 0);
  if (!historyWritten) SayHistoryNotWritten(folder);

  // The files as the shell would hand them over: full paths.
  std::vector<std::u16string> paths;
  for (const std::u16string& file : options.files) paths.push_back(platform::FullPath(file));

  ConsoleHost host(folder, !options.noOpen, platform::StderrIsTerminal());
  BatchWorker worker(DropList::FromPaths(std::move(paths)), settings, host,
                     options.jobs != 0 ? options.jobs : DefaultBatchJobs());
  host.Watch(&worker);
  runningWorker.store(&worker);
  platform::OnFirstInterrupt(OnInterrupt, kStopNotice);
  worker.Run();
  // Cleared before `worker` goes out of scope, so a late interrupt cannot reach a destroyed
  // object.
  runningWorker.store(nullptr);
  platform::InterruptibleWorkEnded();

  const BatchOutcome& outcome = worker.Outcome();
  if (!outcome.started) return kNotStarted;
  // Only when the first write succeeded; otherwise the warning was already given.
  if (outcome.historyNotWritten && historyWritten) SayHistoryNotWritten(folder);
  historyWritten = historyWritten && !outcome.historyNotWritten;
  std::u16string summary = u"Converted " + DecimalText(outcome.successCount) + u" of " +
                           DecimalText(outcome.count) + u" into " +
                           EscapedControls(platform::DisplayPath(outcome.dstFolder)) + u"\n";
  if (outcome.diskFull) summary += u"Stopped: the disk is full. The report and the history entry say so.\n";
  else if (outcome.aborted) summary += u"Stopped before the end: the report and the history entry say so.\n";
  platform::WriteStdout(summary);
  // Ranks above an unwritten history, so a full disk always exits with 4.
  if (outcome.diskFull) return kDiskFull;
  // successCount is signed: a negative count never counts as all converted. Example: 3 of 5
  // converted returns kSomeFailed (1); 5 of 5 with an unwritten history returns kHistoryNotWritten
  // (3).
  const bool all = !outcome.aborted && outcome.successCount >= 0 &&
                   static_cast<std::uint32_t>(outcome.successCount) == outcome.count;
  if (!historyWritten) return kHistoryNotWritten;
  return all ? kAllConverted : kSomeFailed;
}

}  // namespace korvane::cli
