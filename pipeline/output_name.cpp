/*
 * Builds the names that outputs take. JpegOutputName swaps a non-JPEG extension for ".jpg", and
 * NumberedName puts " (n)" before the extension; both shorten the stem through JoinNameParts so
 * the name fits in 255 UTF-16 units. Under its mutex, OutputNames::Claim tries the asked name and
 * then numbered ones until Free accepts one that is neither recorded nor on disk, then records its
 * case key.
 */
#include "pipeline/output_name.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

constexpr std::size_t kMaxNameUnits = 255;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// `stem` + `rest`, the stem shortened when the whole would pass 255 units.
std::u16string JoinNameParts(std::u16string_view stem, std::u16string_view rest, std::u16string_view ext) {
  const std::size_t after = rest.size() + ext.size();
  // When the number and the extension alone reach 255 units, the stem stays whole. Example: a
  // 250-unit stem with " (2)" and ".jpg" gives after 8 and keep 247, so the name is 255 units.
  if (stem.size() + after > kMaxNameUnits && after < kMaxNameUnits) {
    std::size_t keep = kMaxNameUnits - after;
    // Dropping a trailing high surrogate keeps its surrogate pair from being split.
    if (keep > 0 && IsHighSurrogate(stem[keep - 1])) --keep;  // never half a character
    stem = stem.substr(0, keep);
  }
  std::u16string name(stem);
  name.append(rest).append(ext);
  return name;
}

std::u16string_view StemOf(std::u16string_view fileName) {
  // Without a ".", rfind gives npos, so min makes the stem the whole name and the extension empty;
  // "a.b.png" has the stem "a.b".
  return fileName.substr(0, std::min(fileName.rfind(u'.'), fileName.size()));
}

}  // namespace

std::u16string NumberedName(std::u16string_view fileName, unsigned n) {
  const std::u16string_view stem = StemOf(fileName);
  return JoinNameParts(stem, u" (" + DecimalText(static_cast<long long>(n)) + u")", fileName.substr(stem.size()));
}

std::u16string JpegOutputName(std::u16string_view fileName) {
  if (HasJpegExtension(fileName)) return std::u16string(fileName);
  return JoinNameParts(StemOf(fileName), u"", u".jpg");
}

bool OutputNames::Free(const std::u16string& name) const {
  return given_.count(platform::NameCaseKey(name)) == 0 &&
         !platform::QueryAttributes(JoinPath(folder_, name)).exists;
}

std::u16string OutputNames::Claim(std::u16string_view fileName) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::u16string name(fileName);
  // Each try is built from the asked name, not the last try, and the first retry is "(2)".
  // Checking the disk under the lock keeps two threads from taking one name.
  for (unsigned n = 2; !Free(name); ++n) name = NumberedName(fileName, n);
  // The case key is recorded, so a later claim that differs only in letter case gets numbered.
  given_.insert(platform::NameCaseKey(name));
  return name;
}

}  // namespace korvane
