// Files and folders: the open file, the opens the converter and the history
// file need, folders and what a path is. Paths are UTF-16; "\" and "/" both
// separate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::platform {

// An open file, closed when the owner goes away. Move-only.
class File {
 public:
  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  ~File() { Close(); }
  File(File&& other) noexcept : native_(other.native_) { other.native_ = kInvalid; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = other.native_;
      other.native_ = kInvalid;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return native_ != kInvalid; }
  // Reads up to `size` bytes; false on an error, `*got` holds what came.
  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got);
  // Writes `size` bytes; false unless all of them were written.
  bool Write(const void* buffer, std::uint32_t size);
  // Size in bytes; false when it cannot be had.
  bool Size(std::uint64_t* size);
  // Moves the read/write position to `offset` bytes from the start.
  bool Seek(std::uint64_t offset);
  // Cuts the file at the current position.
  bool Truncate();
  void Close();

  static constexpr std::intptr_t kInvalid = -1;

 private:
  std::intptr_t native_ = kInvalid;
};

// Opens an existing regular file on disk for reading, letting others read,
// write and delete it meanwhile (the same photo twice in a batch, a viewer
// holding it). Anything else (a folder, a device name such as "COM1.jpg", a
// pipe) is refused at once, never waited on or read.
File OpenForReading(const std::u16string& path);
// Creates (or empties) a file for writing, sharing it with nobody.
File CreateForWriting(const std::u16string& path);
// Opens a file for reading and writing, creating it when missing, sharing it
// with nobody. `*created` tells whether this call made it.
File OpenOrCreateForUpdate(const std::u16string& path, bool* created);
// Whether the last open of this thread that failed was refused because
// another holder shares the file with nobody (worth a retry a moment later).
bool OpenWasRefusedBySharing();
// Whether the last File::Write of this thread that failed did so for lack of
// room: the disk (or the user's quota) is full, or the file may grow no more.
bool WriteFailedForLackOfSpace();
bool DeleteFileAt(const std::u16string& path);
// Gives file `from` the name `to` in one step, replacing a file of that name
// unless it is read-only; false, with both left as they were, when it cannot
// be done.
bool ReplaceFileWith(const std::u16string& from, const std::u16string& to);
enum class RenameResult { kRenamed, kNameTaken, kFailed };
// Gives file `from` the name `to` only while nothing has that name (as the
// file system compares names); otherwise both stay as they were.
RenameResult RenameWithoutReplacing(const std::u16string& from, const std::u16string& to);

// Creates one folder; fails when anything of that name exists already.
bool CreateFolder(const std::u16string& path);
// Makes `folder` and any missing parents; true when it is a folder after.
bool MakeFolders(const std::u16string& folder);

// One name in a folder, as ListFolder finds it.
struct FolderItem {
  std::u16string name;
  bool directory = false;
};
// The files and folders directly in `folder`, sorted as Explorer sorts them
// by name (letter case ignored, ties by the exact units) so that every walk
// gives one order. Symbolic links, junctions and other reparse points are
// left out, whatever they point to: a walk never leaves the folder it was
// given, nor goes round a cycle. False when the folder cannot be read.
bool ListFolder(const std::u16string& folder, std::vector<FolderItem>* items);
// Each system's part of ListFolder: the same items, in no set order.
bool ReadFolderItems(const std::u16string& folder, std::vector<FolderItem>* items);

struct PathAttributes {
  bool exists = false;
  bool directory = false;
};
PathAttributes QueryAttributes(const std::u16string& path);

// --- test hooks: a disk that fills up -----------------------------------------

// Makes one File::Write fail, the one after `afterWrites` more that succeed;
// negative: none fails.
void FailOneWriteForTesting(int afterWrites);
// The writes left before the one that fails (negative: none fails).
int WritesBeforeFailureForTesting();
// Lets no file grow past `bytes` (negative: no limit again): a write that
// would cross the limit writes what fits and fails. POSIX: the process's real
// file size limit (RLIMIT_FSIZE, SIGXFSZ ignored meanwhile). Win32: a limit
// File::Write checks.
void LimitFileSizeForTesting(std::int64_t bytes);

}  // namespace korvane::platform
