// POSIX: the writers' turn is a lock on the folder itself (flock), which the
// system drops with the process; the flush is fsync.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/file_replacement.h"
#include "platform/path.h"
#include "platform/posix/posix_path.h"
#include "platform/text.h"

namespace korvane::platform {
namespace {

constexpr std::uint32_t kTurnPollMs = 10;

}  // namespace

void WriterTurn::End() {
  if (IsHeld()) ::close(static_cast<int>(native_));  // closing drops the lock
  native_ = kNone;
}

WriterTurn TakeWriterTurn(const std::u16string& folder, std::uint32_t waitMs) {
  const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
  const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WriterTurn();
  // Each open is a lock of its own, so threads of one process take turns too.
  for (std::uint32_t waited = 0;; waited += kTurnPollMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return WriterTurn(fd);
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) break;
    SleepMilliseconds(kTurnPollMs);
  }
  ::close(fd);
  return WriterTurn();
}

File CreateNewFile(const std::u16string& path) {
  const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd < 0 ? File() : File(fd);
}

void RemoveFilesLeftBeside(const std::u16string& path) {
  const std::u16string folder(FolderPart(path));
  const std::string nativeFolder = folder.empty() ? std::string("./") : NativePath(folder);
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (dir == nullptr) return;
  const std::u16string_view fileName = FileNamePart(path);
  while (const dirent* entry = ::readdir(dir))
    if (IsNameBeside(NameBytesToUtf16(entry->d_name), fileName)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  ::closedir(dir);
}

bool FlushFileAt(const std::u16string& path) {
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

}  // namespace korvane::platform
