// POSIX files. There is no mandatory locking here, so "sharing nothing" is
// only asked for, not enforced; a non-regular file (a folder, a device, a
// pipe) is refused at open, as the Windows side refuses a folder or a device.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/files.h"
#include "platform/posix/posix_path.h"
#include "platform/text.h"
#include "platform/test_hooks.h"

namespace korvane::platform {

bool File::Read(void* buffer, std::uint32_t size, std::uint32_t* got) {
  *got = 0;
  if (!IsOpen()) return false;
  auto* p = static_cast<char*>(buffer);
  while (*got < size) {
    const ssize_t n = ::read(static_cast<int>(native_), p + *got, size - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<std::uint32_t>(n);
  }
  return true;
}

namespace {
thread_local bool writeLackedSpace = false;
}  // namespace

bool WriteFailedForLackOfSpace() { return writeLackedSpace; }

bool File::Write(const void* buffer, std::uint32_t size) {
  if (!IsOpen() || WriteMustFail()) {
    writeLackedSpace = false;
    return false;
  }
  const auto* p = static_cast<const char*>(buffer);
  std::uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(static_cast<int>(native_), p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeLackedSpace = n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT);
      return false;
    }
    done += static_cast<std::uint32_t>(n);
  }
  return true;
}

void LimitFileSizeForTesting(std::int64_t bytes) {
  // The hard limit stays, so that the soft one can be raised again.
  static struct rlimit saved;
  static bool limited = false;
  if (bytes >= 0) {
    struct rlimit now;
    if (!limited && ::getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
    now = saved;
    now.rlim_cur = static_cast<rlim_t>(bytes);
    if (now.rlim_max != RLIM_INFINITY && now.rlim_cur > now.rlim_max) now.rlim_cur = now.rlim_max;
    ::signal(SIGXFSZ, SIG_IGN);  // EFBIG from write instead of the signal
    limited = ::setrlimit(RLIMIT_FSIZE, &now) == 0;
  } else if (limited) {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_DFL);
    limited = false;
  }
}

bool File::Size(std::uint64_t* size) {
  struct stat st;
  if (!IsOpen() || ::fstat(static_cast<int>(native_), &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool File::Seek(std::uint64_t offset) {
  return IsOpen() && ::lseek(static_cast<int>(native_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool File::Truncate() {
  if (!IsOpen()) return false;
  const off_t here = ::lseek(static_cast<int>(native_), 0, SEEK_CUR);
  return here >= 0 && ::ftruncate(static_cast<int>(native_), here) == 0;
}

void File::Close() {
  if (IsOpen()) ::close(static_cast<int>(native_));
  native_ = kInvalid;
}

namespace {
thread_local bool refusedBySharing = false;
}  // namespace

bool OpenWasRefusedBySharing() { return refusedBySharing; }

File OpenForReading(const std::u16string& path) {
  refusedBySharing = false;  // nothing here is locked
  // A device or a pipe is not even opened; one put in the file's place
  // meanwhile is opened without waiting for a writer or becoming this
  // process's terminal (for a regular file the flags change nothing), then
  // refused as well.
  const std::string native = NativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return File();
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return File();
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return File();
  }
  return File(fd);
}

File CreateForWriting(const std::u16string& path) {
  const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? File() : File(fd);
}

// The lock stands in for Windows' "no sharing" between cooperating programs
// (two runs of the tool updating one history file), so that one of them fails
// to open instead of both writing.
File OpenOrCreateForUpdate(const std::u16string& path, bool* created) {
  const std::string native = NativePath(path);
  *created = false;
  refusedBySharing = false;
  int fd = -1;
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) break;
    fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) *created = true;
    else if (errno != EEXIST) break;  // EEXIST: made by someone else meanwhile
  }
  if (fd < 0) return File();
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    refusedBySharing = regular && errno == EWOULDBLOCK;
    ::close(fd);
    if (*created) ::unlink(native.c_str());
    *created = false;
    return File();
  }
  return File(fd);
}

bool CreateFolder(const std::u16string& path) {
  return ::mkdir(NativePath(path).c_str(), 0755) == 0;
}

bool ReadFolderItems(const std::u16string& folder, std::vector<FolderItem>* items) {
  const std::string native = NativePath(folder);
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return false;
  while (const struct dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    // lstat: a link is seen as a link, never as what it points to.
    struct stat st;
    if (::lstat((native + "/" + name).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;  // devices, pipes, sockets
    items->push_back(FolderItem{NameBytesToUtf16(name), S_ISDIR(st.st_mode)});
  }
  ::closedir(dir);
  return true;
}

PathAttributes QueryAttributes(const std::u16string& path) {
  PathAttributes a;
  struct stat st;
  if (::stat(NativePath(path).c_str(), &st) == 0) {
    a.exists = true;
    a.directory = S_ISDIR(st.st_mode);
  }
  return a;
}

bool DeleteFileAt(const std::u16string& path) {
  return ::unlink(NativePath(path).c_str()) == 0;
}

bool ReplaceFileWith(const std::u16string& from, const std::u16string& to) {
  // A file nobody may write (Windows' read-only attribute, as Wine maps it)
  // is not replaced either, as Windows refuses to.
  const std::string target = NativePath(to);
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::rename(NativePath(from).c_str(), target.c_str()) == 0;
}

RenameResult RenameWithoutReplacing(const std::u16string& from, const std::u16string& to) {
  const std::string source = NativePath(from), target = NativePath(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return RenameResult::kRenamed;
  // A file system without the flag: a second link, which never replaces
  // either, then the working name goes.
  if (errno == EINVAL || errno == ENOSYS) {
    if (::link(source.c_str(), target.c_str()) == 0) {
      ::unlink(source.c_str());
      return RenameResult::kRenamed;
    }
  }
  return errno == EEXIST ? RenameResult::kNameTaken : RenameResult::kFailed;
}

}  // namespace korvane::platform
