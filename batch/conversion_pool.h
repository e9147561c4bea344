// The entries of one batch between their start and their report block: up to
// `jobs` of them converted at the same time on threads of the pool, handed
// back strictly in the order in which they were started.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_worker.h"
#include "pipeline/converter.h"
#include "pipeline/output_name.h"
#include "platform/threads.h"
#include "settings/output_settings.h"

namespace korvane {

// An entry once started: its path and its result (`result.converted` and
// `result.resultText` once converted).
struct StartedEntry {
  EntryResult result;
  std::u16string path;
  std::u16string dstFolder;   // the folder that takes its output
  OutputNames* names = nullptr;  // the names of that folder, which outlive the pool
  std::u16string outputName;  // its name in the output folder (once converted, the one written)
  int quality = 0;  // the quality a file-size limit chose for it, once converted; 0: none
  bool convert = false;   // needs a conversion; otherwise finished as it stands
  bool finished = false;  // kept by the pool, under its lock
};

// The threads one conversion may decode on: the processors less the other
// conversions under way (those waiting for a thread included), at least one.
std::uint32_t DecodingThreads(std::uint32_t processors, std::uint32_t underWay);

class ConversionPool {
 public:
  // Every conversion takes `settings`, which must outlive the pool, and
  // another name from its entry's `names` when its own is found taken.
  ConversionPool(std::uint32_t jobs, const OutputSettings& settings);
  ~ConversionPool();  // lets the conversions under way finish, then ends the threads
  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  // Puts the entry behind the ones started before it. One that needs a
  // conversion must find a free slot (WaitForSlot).
  void Add(std::unique_ptr<StartedEntry> entry);

  // Blocks until fewer than `jobs` conversions are under way.
  void WaitForSlot();
  // Blocks until the earliest entry not yet taken is finished (or none is left).
  void WaitForFirst();
  // The finished entries at the front, in the order they were started.
  std::vector<std::unique_ptr<StartedEntry>> TakeFinished();

  bool Empty();
  // Whether an output has not fitted on the disk, whichever entry it was.
  bool SawFullDisk();
  // The earliest entry not yet taken: its index and file name (false: none).
  bool First(std::uint32_t* index, std::u16string* fileName);

 private:
  struct Worker {
    Converter converter;  // its own, with what one picture leaves for the next
    platform::Thread thread;
  };

  void Convert(StartedEntry& entry, Converter& converter);
  void LetDecodeOnIdleProcessors(Converter& converter);
  void Work(Worker& worker);

  const std::uint32_t jobs_;
  const OutputSettings& settings_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<StartedEntry>> started_;  // in drop order, from the first not yet taken
  std::deque<StartedEntry*> waiting_;  // conversions no thread has taken yet
  std::uint32_t underWay_ = 0;         // conversions added and not finished
  bool stopping_ = false;
  bool sawFullDisk_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  Converter ownConverter_;  // for converting here when no thread can be had
};

}  // namespace korvane
