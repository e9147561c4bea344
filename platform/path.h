// Paths as text: "\" and "/" both separate, whatever the platform. The one
// home of the splits, the join and the ASCII case folding that the core, the
// history file and both front ends use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// Index of the first unit after the last "\" or "/"; 0 without a separator.
std::size_t FileNameOffset(std::u16string_view path);
// The folder part of `path` with its final separator; empty without one.
std::u16string_view FolderPart(std::u16string_view path);
// What follows the folder part: the file name.
std::u16string_view FileNamePart(std::u16string_view path);
// The text after the last "." of `fileName`; the whole name when it has none.
std::u16string_view ExtensionOf(std::u16string_view fileName);
// True when the file name's extension is a JPEG one, ignoring ASCII case.
bool HasJpegExtension(std::u16string_view path);

// `folder`, one "\", then `name`. Two separators in a row (a folder already
// ending in one) read as one on both platforms.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// "A".."Z" to "a".."z"; every other unit as it is.
constexpr char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace korvane
