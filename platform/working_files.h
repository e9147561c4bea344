// Files written under a working name until they are whole. A process that a
// second interrupt ends at once removes the ones still being written on its
// way out (RemoveWorkingFiles), so no half-written file stays behind.
#pragma once

#include <string>

#include "platform/files.h"

namespace korvane::platform {

// One working file's place among those removed on the way out. Its owner
// ends it once the file has taken its own name or been deleted. Move-only.
class WorkingFileMark {
 public:
  WorkingFileMark() = default;
  explicit WorkingFileMark(int slot) : slot_(slot) {}
  ~WorkingFileMark() { End(); }
  WorkingFileMark(WorkingFileMark&& other) noexcept : slot_(other.slot_) { other.slot_ = kNone; }
  WorkingFileMark& operator=(WorkingFileMark&& other) noexcept {
    if (this != &other) {
      End();
      slot_ = other.slot_;
      other.slot_ = kNone;
    }
    return *this;
  }
  WorkingFileMark(const WorkingFileMark&) = delete;
  WorkingFileMark& operator=(const WorkingFileMark&) = delete;

  bool IsSet() const { return slot_ != kNone; }
  void End();

  static constexpr int kNone = -1;

 private:
  int slot_ = kNone;
};

// Creates (or empties) a file for writing, as CreateForWriting does, and
// marks it in `*mark`; std::bad_alloc as there when the path's native form
// cannot be had. Not open once the process is on its way out. Past the
// number of places (far more than conversions run at once) the file is
// still made, unmarked.
File CreateWorkingFile(const std::u16string& path, WorkingFileMark* mark);

// Removes every marked file, waiting for a creation under way to finish
// first; later creations fail. For a process about to end at once: POSIX
// calls it in a signal handler (only async-signal-safe calls), Windows on the
// console's control thread.
void RemoveWorkingFiles();

}  // namespace korvane::platform
