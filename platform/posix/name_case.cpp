// Windows' upper-casing of names, made here from the C library's tables under
// a UTF-8 locale of its own (the process's locale stays as it is). Windows
// takes a capital only when it turns back into the same small letter, so the
// C library's one-way mappings (µ to Μ, ı to I, ς to Σ) are left out.
#include <locale.h>
#include <wctype.h>

#include "platform/name_case.h"

namespace korvane::platform {
namespace {

locale_t Utf8Locale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t Capital(char32_t c, locale_t locale) {
  if (locale == static_cast<locale_t>(0)) return c >= U'a' && c <= U'z' ? c - 32 : c;  // no such locale
  const auto upper = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), locale));
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(upper), locale)) == c ? upper : c;
}

void AppendUnits(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

}  // namespace

std::u16string NameCaseKey(std::u16string_view name) {
  const locale_t locale = Utf8Locale();
  std::u16string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    // A pair stands for one letter beyond the first 65,536 (Windows capitals
    // those too); a lone half stays as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      key += static_cast<char16_t>(c);
      continue;
    }
    AppendUnits(key, Capital(c, locale));
  }
  return key;
}

}  // namespace korvane::platform
