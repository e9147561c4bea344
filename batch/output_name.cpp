/*
 * Picks an output file name that neither an earlier claim in the same folder nor an existing file
 * there holds, adding " (n)" before the extension when needed. Claimed names are kept case-folded,
 * so names that differ only in case still collide.
 */
#include "batch/output_name.h"

#include "platform/files.h"
#include "platform/path.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

constexpr std::size_t kMaxNameUnits = 255;

// Letters of the Latin, Greek and Cyrillic blocks and the full-width ones
// to lower case, enough for the names people give photos.
std::u16string Folded(std::u16string_view name) {
  std::u16string f(name);
  for (char16_t& c : f) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
      c = static_cast<char16_t>(c + 32);
    else if (c >= 0xFF21 && c <= 0xFF3A)
      c = static_cast<char16_t>(c + 32);
  }
  return f;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string NumberedName(std::u16string_view fileName, unsigned n) {
  const std::size_t dot = fileName.rfind(u'.');
  std::u16string_view stem = dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
  const std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot);
  const std::u16string number = u" (" + DecimalText(static_cast<long long>(n)) + u")";
  const std::size_t rest = number.size() + ext.size();
  // Example: a 260-unit stem with ".jpg" and " (2)" keeps 247 units, making 255 in all; the stem
  // stays whole when the suffix alone reaches 255.
  if (stem.size() + rest > kMaxNameUnits && rest < kMaxNameUnits) {
    std::size_t keep = kMaxNameUnits - rest;
    if (keep > 0 && IsHighSurrogate(stem[keep - 1])) --keep;  // never half a character
    stem = stem.substr(0, keep);
  }
  std::u16string name(stem);
  name.append(number).append(ext);
  return name;
}

bool OutputNames::Free(const std::u16string& name) const {
  return given_.count(Folded(name)) == 0 && !platform::QueryAttributes(JoinPath(folder_, name)).exists;
}

std::u16string OutputNames::Claim(std::u16string_view fileName) {
  std::u16string name(fileName);
  // Numbers start at 2 and are always built from the original name, so "a.jpg" becomes "a
  // (2).jpg", then "a (3).jpg", never "a (2) (3).jpg".
  for (unsigned n = 2; !Free(name); ++n) name = NumberedName(fileName, n);
  given_.insert(Folded(name));
  return name;
}

}  // namespace korvane
