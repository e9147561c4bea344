/*
 * Runs conversions on worker threads while handing results back in start order. Add puts each
 * entry in started_ and, if it converts, in waiting_; a Work thread pops it, converts without the
 * lock, then Convert marks it finished under lock_ and signals changed_. TakeFinished returns only
 * the finished front of started_, and WaitForSlot caps conversions under way at jobs_.
 */
#include "batch/conversion_pool.h"

#include <new>

namespace korvane {

// The processors not taken by the other conversions under way, at least one: 8 processors with 3
// under way give 8 - 2 = 6; 2 processors with 5 under way give 1.
std::uint32_t DecodingThreads(std::uint32_t processors, std::uint32_t underWay) {
  const std::uint32_t others = underWay > 0 ? underWay - 1 : 0;
  return processors > others ? processors - others : 1;
}

ConversionPool::ConversionPool(std::uint32_t jobs, const OutputSettings& settings)
    : jobs_(jobs == 0 ? 1 : jobs), settings_(settings) {
  LetDecodeOnIdleProcessors(ownConverter_);
}

void ConversionPool::LetDecodeOnIdleProcessors(Converter& converter) {
  // Asked anew by the converter, so the count follows the conversions under way at that moment.
  converter.SetDecodingThreads([this] {
    const std::uint32_t processors = platform::LogicalProcessorCount();
    std::lock_guard<std::mutex> hold(lock_);
    return DecodingThreads(processors, underWay_);
  });
}

ConversionPool::~ConversionPool() {
  {
    std::unique_lock<std::mutex> hold(lock_);
    // Workers are joined only once every conversion has finished and stopping_ is set under the
    // lock.
    changed_.wait(hold, [this] { return underWay_ == 0; });
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker->thread.Join();
}

void ConversionPool::Convert(StartedEntry& entry, Converter& converter) {
  // Runs without lock_, so other workers and the caller go on meanwhile.
  const ConversionResult& result = converter.Convert(entry.path, entry.dstFolder, settings_, entry.outputName, entry.names);
  std::lock_guard<std::mutex> hold(lock_);
  entry.result.converted = result.converted;
  if (result.diskFull) sawFullDisk_ = true;
  try {
    entry.result.resultText = result.line;
    if (result.converted) entry.outputName = result.outputName;
    if (result.converted) entry.quality = result.quality;
  } catch (const std::bad_alloc&) {
    // The block then carries an empty line; the file itself is as it is.
  }
  entry.finished = true;
  // This decrement and notify wake WaitForSlot, WaitForFirst and the destructor.
  --underWay_;
  changed_.notify_all();
}

void ConversionPool::Work(Worker& worker) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    // Reached only when stopping_ is set and nothing waits, so queued entries are still converted
    // before a worker exits.
    if (waiting_.empty()) return;
    StartedEntry* entry = waiting_.front();
    waiting_.pop_front();
    hold.unlock();
    Convert(*entry, worker.converter);
    hold.lock();
  }
}

void ConversionPool::Add(std::unique_ptr<StartedEntry> entry) {
  StartedEntry* e = entry.get();
  std::unique_lock<std::mutex> hold(lock_);
  started_.push_back(std::move(entry));
  // An entry that is not converted is finished at once and never counts toward underWay_ or a
  // slot.
  if (!e->convert) {
    e->finished = true;
    return;
  }
  ++underWay_;
  waiting_.push_back(e);
  // A thread for every conversion under way, made when first needed.
  if (workers_.size() < underWay_) {
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    LetDecodeOnIdleProcessors(w->converter);
    // When this start fails but other workers exist, the entry stays in waiting_ for them.
    if (worker->thread.Start([this, w] { Work(*w); })) {
      workers_.push_back(std::move(worker));
    } else if (workers_.empty()) {
      // No thread at all: this conversion runs here, as one file after the other.
      waiting_.pop_back();
      hold.unlock();
      Convert(*e, ownConverter_);
      return;
    }
  }
  hold.unlock();
  changed_.notify_all();
}

void ConversionPool::WaitForSlot() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return underWay_ < jobs_; });
}

void ConversionPool::WaitForFirst() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return started_.empty() || started_.front()->finished; });
}

std::vector<std::unique_ptr<StartedEntry>> ConversionPool::TakeFinished() {
  std::vector<std::unique_ptr<StartedEntry>> done;
  std::lock_guard<std::mutex> hold(lock_);
  // Stops at the first unfinished entry, so later finished ones wait and drop order is kept.
  while (!started_.empty() && started_.front()->finished) {
    done.push_back(std::move(started_.front()));
    started_.pop_front();
  }
  return done;
}

bool ConversionPool::Empty() {
  std::lock_guard<std::mutex> hold(lock_);
  return started_.empty();
}

bool ConversionPool::SawFullDisk() {
  std::lock_guard<std::mutex> hold(lock_);
  return sawFullDisk_;
}

bool ConversionPool::First(std::uint32_t* index, std::u16string* fileName) {
  std::lock_guard<std::mutex> hold(lock_);
  if (started_.empty()) return false;
  *index = started_.front()->result.index;
  *fileName = started_.front()->result.fileName;
  return true;
}

}  // namespace korvane
