// Win32: the writers' turn is a named mutex that the folder's file id names
// (so every spelling of the folder meets the same one); the system gives it
// up with a process that ends holding it. The flush is FlushFileBuffers.
#include <windows.h>

#include <cwchar>

#include "platform/file_replacement.h"
#include "platform/path.h"
#include "platform/win32/long_path.h"

namespace korvane::platform {
namespace {

std::wstring NativePath(const std::u16string& path) {
  // An empty folder stands for the current directory, so "" and "." meet the same turn.
  const std::u16string native = ExtendedLengthPath(path.empty() ? std::u16string(u".") : path);
  return std::wstring(native.begin(), native.end());
}

HANDLE AsHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

void WriterTurn::End() {
  if (IsHeld()) {
    // Released before the handle closes; only the thread that waited for the mutex may release it.
    ReleaseMutex(AsHandle(native_));
    CloseHandle(AsHandle(native_));
  }
  native_ = kNone;
}

WriterTurn TakeWriterTurn(const std::u16string& folder, std::uint32_t waitMs) {
  // Opened only to read the volume serial and file index. FILE_FLAG_BACKUP_SEMANTICS lets
  // CreateFileW open a directory, and full sharing keeps others unblocked.
  const HANDLE dir = CreateFileW(NativePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return WriterTurn();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isFolder =
      GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(dir);
  if (!isFolder) return WriterTurn();
  wchar_t name[64];
  // Serial 0x1234ABCD with index high 0 and low 5 gives "Korvane writers 1234ABCD
  // 0000000000000005", 41 units, well inside the buffer.
  std::swprintf(name, 64, L"Korvane writers %08lX %08lX%08lX", info.dwVolumeSerialNumber, info.nFileIndexHigh,
                info.nFileIndexLow);
  // Created unowned, so it is the wait below that takes the turn; every process opening this name
  // gets the same mutex.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return WriterTurn();
  // An abandoned turn is a turn: its writer's file never took the name.
  const DWORD waited = WaitForSingleObject(mutex, waitMs);
  // On a timeout or failed wait the handle is closed and a default WriterTurn is returned.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return WriterTurn();
  }
  return WriterTurn(reinterpret_cast<std::intptr_t>(mutex));
}

File CreateNewFile(const std::u16string& path) {
  // CREATE_NEW fails when the name exists, and no sharing keeps others out while it is written.
  const HANDLE h = CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? File() : File(reinterpret_cast<std::intptr_t>(h));
}

void RemoveFilesLeftBeside(const std::u16string& path) {
  const std::u16string folder(FolderPart(path));
  const std::u16string_view fileName = FileNamePart(path);
  WIN32_FIND_DATAW found;
  // The wildcard can match more than the files left beside this one, so IsNameBeside decides each
  // name before it is deleted.
  const HANDLE search = FindFirstFileW(NativePath(path + u".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (IsNameBeside(name, fileName)) DeleteFileW(NativePath(folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool FlushFileAt(const std::u16string& path) {
  // FlushFileBuffers needs a handle with write access; readers may still share the file.
  const HANDLE h = CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(h) != FALSE;
  CloseHandle(h);
  return flushed;
}

}  // namespace korvane::platform
