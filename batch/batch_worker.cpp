#include "batch/batch_worker.h"

#include <map>
#include <memory>
#include <new>

#include "batch/conversion_pool.h"
#include "batch/result_report.h"
#include "history/history_file.h"
#include "history/time_stamp.h"
#include "pipeline/converter.h"
#include "pipeline/output_name.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

// A batch whose folder of this second exists already (a batch right after
// another, a script's loop, runs started together) waits for the next second,
// again and again, each run taking the first second it finds free. The folder
// is refused when the clock does not move on within kNextSecondWaitMs, or when
// no second is free within kFreeSecondWaitMs (some hundred runs at once).
constexpr std::uint32_t kNextSecondWaitMs = 3000;
constexpr std::uint32_t kFreeSecondWaitMs = 120000;
constexpr std::uint32_t kClockPollMs = 20;

bool SameSecond(const platform::LocalTime& a, const platform::LocalTime& b) {
  return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
         a.month == b.month && a.year == b.year;
}

// Waits until the clock shows another second than `after`; false when it
// does not within the wait.
bool WaitForNextSecond(const platform::LocalTime after, platform::LocalTime* next) {
  const std::uint32_t start = platform::QueryTickCount();
  for (;;) {
    *next = platform::QueryLocalTime();
    if (!SameSecond(*next, after)) return true;
    if (platform::QueryTickCount() - start >= kNextSecondWaitMs) return false;
    platform::SleepMilliseconds(kClockPollMs);
  }
}

}  // namespace

std::uint32_t DefaultBatchJobs() {
  const std::uint32_t processors = platform::LogicalProcessorCount();
  return processors < 1 ? 1 : (processors > kMaxBatchJobs ? kMaxBatchJobs : processors);
}

BatchWorker::BatchWorker(DropList list, const OutputSettings& settings, BatchHost& host, std::uint32_t jobs)
    : list_(std::move(list)),
      settings_(settings),
      host_(host),
      jobs_(jobs < 1 ? 1 : (jobs > kMaxBatchJobs ? kMaxBatchJobs : jobs)) {}

BatchWorker::~BatchWorker() { Wait(); }

bool BatchWorker::Start() {
  return thread_.Start([this] { Run(); });
}

void BatchWorker::Run() {
  try {
    RunSteps();
  } catch (const std::bad_alloc&) {
    // Out of memory for a progress text: the batch ends here, its files and
    // report closed by their owners; the host still hears that it finished.
  }
  list_.Release();
  done_.store(true, std::memory_order_release);
  host_.Finished();
}

void BatchWorker::RunSteps() {
  BatchOutcome& out = outcome_;
  host_.ShowSummary(ProgressSummaryText(settings_));
  host_.ShowIndex(u"0");
  host_.ShowTotal(u"/" + DecimalText(list_.Count()));
  // The dropped folders' photos are found first, so that the total and the
  // report's count are the files the batch goes through.
  entries_ = ExpandDropList(list_, [this] { return CancelRequested(); });
  out.count = static_cast<std::uint32_t>(entries_.size());
  if (out.count != list_.Count()) host_.ShowTotal(u"/" + DecimalText(out.count));
  host_.ShowProgress(0, out.count);

  // Set-up: the program folder, the output folder, the report. The texts
  // name the buffer whose memory could not be had.
  std::u16string appFolder;
  std::u16string infoFullPath;
  const char16_t* failure = u"Fail to allocate memory for appFolder.";
  try {
    appFolder = host_.AppFolder();
    failure = u"Fail to allocate memory for dstFolder.";
    out.batchTime = platform::QueryLocalTime();
    out.dstFolder = JoinPath(appFolder, FormatFolderStamp(out.batchTime));
    // The folder of this second exists already: the folder, the report and
    // the history entry take the next free second. A cancel meanwhile ends
    // the batch before it begins, without a message.
    bool created = platform::CreateFolder(out.dstFolder);
    const std::uint32_t waitStart = platform::QueryTickCount();
    while (!created && !CancelRequested() && platform::QueryAttributes(out.dstFolder).exists &&
           platform::QueryTickCount() - waitStart < kFreeSecondWaitMs &&
           WaitForNextSecond(out.batchTime, &out.batchTime)) {
      out.dstFolder = JoinPath(appFolder, FormatFolderStamp(out.batchTime));
      created = platform::CreateFolder(out.dstFolder);
    }
    if (!created && CancelRequested()) return;
    failure = u"Fail to allocate memory for infoFullPath.";
    if (!created) {
      // The first line as it always was; then where, and what to try.
      out.failure = u"Fail to create a new folder.\n" + out.dstFolder +
                    u"\n\n新しいフォルダーを作れませんでした。この場所に書き込めるか、"
                    u"ディスクの空きがあるかを確かめてください。";
    } else {
      infoFullPath = JoinPath(out.dstFolder, kReportFileName);
    }
  } catch (const std::bad_alloc&) {
    out.failure = failure;
  }
  ReportFile report;
  if (out.failure.empty() && !report.Create(infoFullPath))
    out.failure = u"Fail to create " + std::u16string(kReportFileName) + u".";
  if (!out.failure.empty()) {
    host_.ShowError(out.failure);
    return;
  }
  out.started = true;

  // The entries, started in drop order and converted on the pool's threads.
  // A full disk stops the batch; any other failed report write is let go, so
  // that a report that cannot be written does not stop the conversions.
  RunEntries(report);

  list_.Release();
  report.Finish(out.diskFull ? kDiskFullLine : out.aborted ? kCancelLine : u"");

  // The flag as the loop left it, not as it is now: a cancel that arrives
  // after the last entry must not mark a complete batch as cancelled; a full
  // disk marks its entry as stopped too. A batch that reached no entry logs
  // an empty source line, so that its entry does not read as a Save Options
  // one ("設定保存"); a name that was not valid text shows U+FFFD there.
  out.historyNotWritten =
      !PrependHistoryEntry(appFolder, settings_, out.successCount, static_cast<int>(out.count),
                           out.aborted || out.diskFull,
                           WithoutLoneSurrogates(out.sourceFolderText.value_or(std::u16string())), out.batchTime,
                           [&] { return host_.CompactViewNow(settings_.compactView != 0); });
  // A batch that had nothing to convert leaves its folder unopened: the
  // report there holds only folders and refusals.
  if (out.convertibleCount > 0) host_.OpenFolder(out.dstFolder);
  host_.Beep();
}

void BatchWorker::RunEntries(ReportFile& report) {
  BatchOutcome& out = outcome_;
  // One set of names for each output folder: names only clash in one folder.
  std::map<std::u16string, std::unique_ptr<OutputNames>> outputNames;
  const auto namesOf = [&](const std::u16string& folder) -> OutputNames& {
    std::unique_ptr<OutputNames>& names = outputNames[platform::NameCaseKey(folder)];
    if (!names) names = std::make_unique<OutputNames>(folder);
    return *names;
  };
  ConversionPool pool(jobs_, settings_);
  out.diskFull = report.Full();
  bool reached = false;  // some entry has started (the header is written)
  bool shown = false;
  std::uint32_t shownIndex = 0;
  std::uint32_t listed = 0;  // entries whose blocks are written

  // The progress fields show the earliest entry still under way, so that
  // their number only grows.
  const auto show = [&](std::uint32_t index, const std::u16string& fileName) {
    if (shown && index == shownIndex) return;
    host_.ShowIndex(DecimalText(static_cast<long long>(index) + 1));
    host_.ShowFileName(fileName);
    shown = true;
    shownIndex = index;
  };
  // The blocks of the finished entries at the front, in drop order, each
  // written whole or not at all.
  const auto writeFinished = [&] {
    for (const std::unique_ptr<StartedEntry>& e : pool.TakeFinished()) {
      const EntryResult& entry = e->result;
      if (entry.folder) {
        ++out.folderCount;
      } else {
        if (entry.converted) ++out.successCount;
        if (entry.converted && e->outputName != JpegOutputName(FileNamePart(entry.fileName)))
          e->result.resultText += u" (saved as \"" + e->outputName + u"\")";
        if (entry.converted && e->quality > 0) e->result.resultText += u" (quality " + DecimalText(e->quality) + u")";
      }
      const std::u16string line = entry.folder ? u"\tFOLDER" : u"\t" + entry.resultText;
      if (!report.Append(entry.fileName + u"\r\n" + line + u"\r\n\r\n")) out.diskFull = true;
      host_.EntryDone(entry);
      host_.ShowProgress(++listed, out.count);
    }
    std::uint32_t index = 0;
    std::u16string fileName;
    if (pool.First(&index, &fileName)) show(index, fileName);
  };

  for (std::uint32_t index = 0; index < out.count; ++index) {
    try {
      const BatchEntry& entry = entries_[index];
      if (entry.path.empty()) continue;  // a name that could not be had: skipped without a look at the cancel flag
      auto e = std::make_unique<StartedEntry>();
      e->path = entry.path;
      e->result.index = index;
      e->result.fileName = entry.shownName;
      e->result.folder = entry.folder;
      // A name the converter does not take is answered at once, like a folder.
      e->convert = !e->result.folder && IsConvertibleName(FileNamePart(e->path));
      if (e->convert) pool.WaitForSlot();
      writeFinished();
      // An output that did not fit stops the batch as soon as it is known,
      // not only once its block is due: whatever comes next would not fit
      // either.
      if (pool.SawFullDisk()) out.diskFull = true;
      if (out.diskFull) break;
      if (reached && CancelRequested()) {
        out.aborted = true;
        break;
      }
      // The start: from here on the entry gets its block.
      if (pool.Empty()) show(index, e->result.fileName);
      if (!reached) {
        out.sourceFolderText = FolderPart(entry.dropped);
        reached = true;
        if (!report.Append(ReportHeaderText(out.batchTime, *out.sourceFolderText, out.count, settings_))) {
          out.diskFull = true;
          break;
        }
      }
      // Two sources of one name never share an output: the later takes
      // "name (2).ext", decided here in drop order, and its line says so.
      // Only the files converted claim one (a.txt never takes a.jpg).
      // A photo from a dropped folder goes into the same folders below the
      // batch's, made as they are first needed.
      if (e->convert) {
        ++out.convertibleCount;
        e->dstFolder = entry.subfolder.empty() ? out.dstFolder : JoinPath(out.dstFolder, entry.subfolder);
        if (!entry.subfolder.empty()) platform::MakeFolders(e->dstFolder);
        e->names = &namesOf(e->dstFolder);
        e->outputName = e->names->Claim(JpegOutputName(FileNamePart(e->path)));
      }
      if (!e->convert && !e->result.folder) e->result.resultText = kUnsupportedFileLine;
      pool.Add(std::move(e));
      writeFinished();
    } catch (const std::bad_alloc&) {
      continue;  // an entry whose texts cannot be had is skipped like an unreadable name
    }
  }
  while (!pool.Empty()) {
    pool.WaitForFirst();
    writeFinished();
  }
  if (pool.SawFullDisk()) out.diskFull = true;
  // A cancel that came when every entry had started leaves nothing out.
  if (!out.aborted) cancelRequested_.store(false);
}

}  // namespace korvane
