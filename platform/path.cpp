/*
 * Splits paths at the last "\" or "/", whichever appears, and compares names with only ASCII
 * letters folded. The folder and file-name parts are views into the caller's string, so that
 * string must outlive them.
 */
#include "platform/path.h"

namespace korvane {

// Keeps the position after each separator it meets, so the last one wins; "a/b\c.jpg" gives 4, the
// start of "c.jpg".
std::size_t FileNameOffset(std::u16string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == u'\\' || path[i] == u'/') start = i + 1;
  return start;
}

std::u16string_view FolderPart(std::u16string_view path) { return path.substr(0, FileNameOffset(path)); }

std::u16string_view FileNamePart(std::u16string_view path) { return path.substr(FileNameOffset(path)); }

std::u16string_view ExtensionOf(std::u16string_view fileName) {
  const std::size_t dot = fileName.rfind(u'.');
  // A trailing dot gives an empty extension ("photo." gives ""), while a name with no dot is
  // returned whole.
  return dot == std::u16string_view::npos ? fileName : fileName.substr(dot + 1);
}

bool HasJpegExtension(std::u16string_view path) {
  const std::u16string_view ext = ExtensionOf(FileNamePart(path));
  // Because a dotless name counts as its own extension, a file named just "jpg" or "JPEG" passes
  // as well.
  for (std::u16string_view known : {u"jpg", u"jpeg", u"jpe", u"jif", u"jfif", u"jfi"})
    if (EqualsIgnoringAsciiCase(ext, known)) return true;
  return false;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path;
  path.reserve(folder.size() + 1 + name.size());
  // The separator is added even when `folder` is empty, so an empty folder gives "\name".
  path.append(folder).append(u"\\").append(name);
  return path;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace korvane
