#include "pipeline/output_name.h"

#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

constexpr std::size_t kMaxNameUnits = 255;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string NumberedName(std::u16string_view fileName, unsigned n) {
  const std::size_t dot = fileName.rfind(u'.');
  std::u16string_view stem = dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
  const std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot);
  const std::u16string number = u" (" + DecimalText(static_cast<long long>(n)) + u")";
  const std::size_t rest = number.size() + ext.size();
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
  return given_.count(platform::NameCaseKey(name)) == 0 &&
         !platform::QueryAttributes(JoinPath(folder_, name)).exists;
}

std::u16string OutputNames::Claim(std::u16string_view fileName) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::u16string name(fileName);
  for (unsigned n = 2; !Free(name); ++n) name = NumberedName(fileName, n);
  given_.insert(platform::NameCaseKey(name));
  return name;
}

}  // namespace korvane
