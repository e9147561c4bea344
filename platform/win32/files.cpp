// Win32 files: CreateFileW with no sharing for what is written, as the
// converter wants its outputs and the history file to itself; sources are
// only read, and shared with every other reader. Long paths take the "\\?\"
// form.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/test_hooks.h"
#include "platform/win32/long_path.h"

namespace korvane::platform {
namespace {

HANDLE AsHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

std::wstring NativePath(const std::u16string& path) {
  const std::u16string native = ExtendedLengthPath(path);
  return std::wstring(native.begin(), native.end());
}

std::atomic<std::int64_t> fileSizeLimit{-1};

// How many of `size` bytes may be written at the handle's position under the
// test limit.
DWORD RoomUnderLimit(HANDLE h, DWORD size) {
  const std::int64_t limit = fileSizeLimit.load();
  if (limit < 0) return size;
  LARGE_INTEGER here{};
  if (!SetFilePointerEx(h, LARGE_INTEGER{}, &here, FILE_CURRENT)) return size;
  const std::int64_t room = limit - here.QuadPart;
  return room <= 0 ? 0 : room < size ? static_cast<DWORD>(room) : size;
}

thread_local bool refusedBySharing = false;
thread_local bool writeLackedSpace = false;

// Right after the CreateFileW call, so that its error code is the call's own.
File FromHandle(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    refusedBySharing = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    return File();
  }
  return File(reinterpret_cast<std::intptr_t>(h));
}

}  // namespace

bool File::Read(void* buffer, std::uint32_t size, std::uint32_t* got) {
  DWORD n = 0;
  const BOOL ok = IsOpen() && ReadFile(AsHandle(native_), buffer, size, &n, nullptr);
  *got = ok ? n : 0;
  return ok != FALSE;
}

bool WriteFailedForLackOfSpace() { return writeLackedSpace; }

bool File::Write(const void* buffer, std::uint32_t size) {
  DWORD n = 0;
  if (!IsOpen() || WriteMustFail()) {
    writeLackedSpace = false;
    return false;
  }
  const DWORD room = RoomUnderLimit(AsHandle(native_), size);
  if (room < size) {
    if (room > 0) WriteFile(AsHandle(native_), buffer, room, &n, nullptr);
    SetLastError(ERROR_DISK_FULL);
    writeLackedSpace = true;
    return false;
  }
  if (WriteFile(AsHandle(native_), buffer, size, &n, nullptr) && n == size) return true;
  const DWORD error = GetLastError();
  writeLackedSpace = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
  return false;
}

void LimitFileSizeForTesting(std::int64_t bytes) { fileSizeLimit.store(bytes < 0 ? -1 : bytes); }

bool File::Size(std::uint64_t* size) {
  LARGE_INTEGER n;
  if (!IsOpen() || !GetFileSizeEx(AsHandle(native_), &n)) return false;
  *size = static_cast<std::uint64_t>(n.QuadPart);
  return true;
}

bool File::Seek(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return IsOpen() && SetFilePointerEx(AsHandle(native_), to, nullptr, FILE_BEGIN);
}

bool File::Truncate() { return IsOpen() && SetEndOfFile(AsHandle(native_)); }

void File::Close() {
  if (IsOpen()) CloseHandle(AsHandle(native_));
  native_ = kInvalid;
}

File OpenForReading(const std::u16string& path) {
  const HANDLE h = CreateFileW(NativePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  File file = FromHandle(h);
  // "COM1.jpg" or "AUX.jpg" in any folder names a device, which a read would
  // wait on for ever: only a file on disk is kept.
  if (file.IsOpen() && GetFileType(h) != FILE_TYPE_DISK) {
    file.Close();
    refusedBySharing = false;
  }
  return file;
}

File CreateForWriting(const std::u16string& path) {
  return FromHandle(CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

File OpenOrCreateForUpdate(const std::u16string& path, bool* created) {
  // Made first, so that nothing comes between the open and its error code.
  const std::wstring native = NativePath(path);
  const HANDLE h = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  *created = h != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
  return FromHandle(h);
}

bool OpenWasRefusedBySharing() { return refusedBySharing; }

bool CreateFolder(const std::u16string& path) {
  return CreateDirectoryW(NativePath(path).c_str(), nullptr) != FALSE;
}

bool ReadFolderItems(const std::u16string& folder, std::vector<FolderItem>* items) {
  std::u16string pattern = folder;
  if (pattern.empty() || (pattern.back() != u'\\' && pattern.back() != u'/')) pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileExW(NativePath(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name == u"." || name == u"..") continue;
    // A junction or a symbolic link is left out, so a walk cannot leave the
    // folder or loop.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    items->push_back(FolderItem{name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return true;
}

PathAttributes QueryAttributes(const std::u16string& path) {
  PathAttributes a;
  const DWORD attributes = GetFileAttributesW(NativePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    a.exists = true;
    a.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  return a;
}

bool DeleteFileAt(const std::u16string& path) { return DeleteFileW(NativePath(path).c_str()) != FALSE; }

bool ReplaceFileWith(const std::u16string& from, const std::u16string& to) {
  // A read-only file is not replaced: Windows refuses to, Wine must be told.
  const std::wstring target = NativePath(to);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // One rename on the volume, so a reader finds the old file or the new one;
  // written through before it returns.
  return MoveFileExW(NativePath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         FALSE;
}

RenameResult RenameWithoutReplacing(const std::u16string& from, const std::u16string& to) {
  if (MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), 0)) return RenameResult::kRenamed;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? RenameResult::kNameTaken
                                                                     : RenameResult::kFailed;
}

}  // namespace korvane::platform
