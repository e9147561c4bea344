// Win32: a working file's name is its "\\?\"-ready wide path. The file is
// shared for deletion, so that the console's control thread can remove it
// while a conversion holds it open: DeleteFileW then takes the name away
// once the last handle goes, which the process's end closes.
#include <windows.h>

#include <new>
#include <string>

#include "platform/win32/long_path.h"
#include "platform/working_file_parts.h"

namespace korvane::platform {

void* NewNativeName(const std::u16string& path) {
  const std::u16string native = ExtendedLengthPath(path);
  auto* name = new wchar_t[native.size() + 1];
  native.copy(reinterpret_cast<char16_t*>(name), native.size());
  name[native.size()] = L'\0';
  return name;
}

void FreeNativeName(void* name) { delete[] static_cast<wchar_t*>(name); }

File CreateAtNativeName(const void* name) {
  const HANDLE h = CreateFileW(static_cast<const wchar_t*>(name), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? File() : File(reinterpret_cast<std::intptr_t>(h));
}

void RemoveAtNativeName(const void* name) { DeleteFileW(static_cast<const wchar_t*>(name)); }

// The console's control handler runs on a thread of its own: nothing to hold.
void HoldStopSignals() {}
void ReleaseStopSignals() {}

}  // namespace korvane::platform
