/*
 * Turns a UTF-16 path into the byte path that POSIX calls take, with backslashes made slashes.
 */
#include "platform/posix/posix_path.h"

#include "platform/text.h"

namespace korvane::platform {

std::string NativePath(const std::u16string& path) {
  std::string out = Utf16ToNameBytes(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace korvane::platform
