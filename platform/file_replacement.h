// Rewriting a file whole so that nobody ever finds it cut: the new content
// goes into a new file beside it, which reaches the disk and then takes the
// file's name in one step (ReplaceFileWith). A reader, a process ended
// half-way or a full disk leaves the old file or the new one. Writers in
// cooperating processes take turns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace korvane::platform {

// The writers' turn in one folder, among the threads of this process and
// other processes that ask for it. It ends with its owner, or with its
// process however that ends. Move-only.
class WriterTurn {
 public:
  WriterTurn() = default;
  explicit WriterTurn(std::intptr_t native) : native_(native) {}
  ~WriterTurn() { End(); }
  WriterTurn(WriterTurn&& other) noexcept : native_(other.native_) { other.native_ = kNone; }
  WriterTurn& operator=(WriterTurn&& other) noexcept {
    if (this != &other) {
      End();
      native_ = other.native_;
      other.native_ = kNone;
    }
    return *this;
  }
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;

  bool IsHeld() const { return native_ != kNone; }
  void End();

  static constexpr std::intptr_t kNone = -1;

 private:
  std::intptr_t native_ = kNone;
};

// Waits up to `waitMs` for the turn of the writers in `folder`; not held
// when `folder` is no folder or another writer keeps the turn longer.
WriterTurn TakeWriterTurn(const std::u16string& folder, std::uint32_t waitMs);

// Creates a file that does not exist yet, for writing, sharing it with
// nobody; fails when anything of that name exists.
File CreateNewFile(const std::u16string& path);
// A new file beside `path`: its name with a suffix no file has yet (".<n>.tmp").
// `*newPath` gets its path.
File CreateFileBeside(const std::u16string& path, std::u16string* newPath);
// Whether `name` is one CreateFileBeside gives a new file beside one named
// `fileName`.
bool IsNameBeside(std::u16string_view name, std::u16string_view fileName);
// Removes the files CreateFileBeside made beside `path` that are still there:
// each was left by a writer ended half-way. Only while the writers' turn is
// held, when no writer is between making one and giving it the name.
void RemoveFilesLeftBeside(const std::u16string& path);
// Makes what was written to the closed file `path` reach the disk, so that
// it is whole before it takes another file's name.
bool FlushFileAt(const std::u16string& path);

}  // namespace korvane::platform
