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

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

// Takes one to eight digits as HexText writes them off the start of `text`.
bool SkipHexText(std::u16string_view* text) {
  std::size_t n = 0;
  while (n < text->size() && IsHexDigit((*text)[n])) ++n;
  if (n == 0 || n > 8) return false;
  text->remove_prefix(n);
  return true;
}

}  // namespace

// "<fileName>.<hex>-<hex>.tmp", as CreateFileBeside makes it.
bool IsNameBeside(std::u16string_view name, std::u16string_view fileName) {
  constexpr std::u16string_view kEnd = u".tmp";
  if (name.size() < fileName.size() + 1 + kEnd.size() || name.substr(0, fileName.size()) != fileName ||
      name[fileName.size()] != u'.' || name.substr(name.size() - kEnd.size()) != kEnd)
    return false;
  std::u16string_view middle = name.substr(fileName.size() + 1, name.size() - fileName.size() - 1 - kEnd.size());
  if (!SkipHexText(&middle) || middle.empty() || middle[0] != u'-') return false;
  middle.remove_prefix(1);
  return SkipHexText(&middle) && middle.empty();
}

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
