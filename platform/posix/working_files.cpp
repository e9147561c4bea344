// POSIX: a working file's name is its path's bytes, removed by unlink(2),
// which a signal handler may call.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/posix/posix_path.h"
#include "platform/working_file_parts.h"

namespace korvane::platform {

void* NewNativeName(const std::u16string& path) {
  char* name = ::strdup(NativePath(path).c_str());
  if (name == nullptr) throw std::bad_alloc();
  return name;
}

void FreeNativeName(void* name) { std::free(name); }

File CreateAtNativeName(const void* name) {
  const int fd = ::open(static_cast<const char*>(name), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? File() : File(fd);
}

void RemoveAtNativeName(const void* name) { ::unlink(static_cast<const char*>(name)); }

}  // namespace korvane::platform
