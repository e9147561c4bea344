// The marks of the working files, the same on every system: a fixed table of
// places whose states are lock-free atomics, so that the remover (a signal
// handler, or another thread) only reads names made beforehand.
#include "platform/working_files.h"

#include <atomic>

#include "platform/working_file_parts.h"

namespace korvane::platform {
namespace {

// A place is taken (kBusy) by whoever fills, empties or removes it.
enum PlaceState : int { kFree, kBusy, kMarked };

struct Place {
  std::atomic<int> state{kFree};
  void* name = nullptr;  // native form, read only by the taker
};

constexpr int kPlaces = 64;
Place places[kPlaces];

// Creations between their look at `ending` and their file's mark; the
// remover waits for them to finish, the later ones see `ending`.
std::atomic<int> creating{0};
std::atomic<bool> ending{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

int TakeFreePlace() {
  for (int i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (places[i].state.compare_exchange_strong(expected, kBusy)) return i;
  }
  return WorkingFileMark::kNone;
}

void FreePlace(int i) {
  FreeNativeName(places[i].name);
  places[i].name = nullptr;
  places[i].state.store(kFree);
}

}  // namespace

void WorkingFileMark::End() {
  if (!IsSet()) return;
  // A place the remover has taken stays its own: the process is ending.
  int expected = kMarked;
  if (places[slot_].state.compare_exchange_strong(expected, kBusy)) FreePlace(slot_);
  slot_ = kNone;
}

File CreateWorkingFile(const std::u16string& path, WorkingFileMark* mark) {
  mark->End();
  void* name = NewNativeName(path);
  const int i = TakeFreePlace();
  if (i != WorkingFileMark::kNone) places[i].name = name;
  HoldStopSignals();
  ++creating;
  const bool allowed = !ending.load();
  File file;
  if (allowed) {
    // Marked before it exists, so that the remover never misses it.
    if (i != WorkingFileMark::kNone) places[i].state.store(kMarked);
    file = CreateAtNativeName(name);
  }
  --creating;
  ReleaseStopSignals();
  if (i == WorkingFileMark::kNone) FreeNativeName(name);
  else if (allowed) *mark = WorkingFileMark(i);
  else FreePlace(i);
  if (!file.IsOpen()) mark->End();
  return file;
}

void RemoveWorkingFiles() {
  ending.store(true);
  while (creating.load() != 0) {
  }
  for (Place& place : places) {
    int expected = kMarked;
    if (place.state.compare_exchange_strong(expected, kBusy)) RemoveAtNativeName(place.name);
  }
}

}  // namespace korvane::platform
