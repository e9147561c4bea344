// The part of replacing a file whole that is the same on every system.
#include "platform/file_replacement.h"

#include <atomic>

#include "platform/clock.h"

namespace korvane::platform {
namespace {

std::u16string HexText(std::uint32_t value) {
  std::u16string text;
  do {
    text.insert(text.begin(), u"0123456789abcdef"[value & 15]);
    value >>= 4;
  } while (value != 0);
  return text;
}

}  // namespace

File CreateFileBeside(const std::u16string& path, std::u16string* newPath) {
  // The tick count keeps the names of processes apart, the serial those of
  // this one; a name left by a process that was ended is skipped.
  static std::atomic<std::uint32_t> serial{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::u16string candidate = path + u"." + HexText(QueryTickCount()) + u"-" + HexText(++serial) + u".tmp";
    File file = CreateNewFile(candidate);
    if (file.IsOpen()) {
      *newPath = std::move(candidate);
      return file;
    }
    if (!QueryAttributes(candidate).exists) break;  // not a name taken: a folder nobody can write to
  }
  return File();
}

}  // namespace korvane::platform
