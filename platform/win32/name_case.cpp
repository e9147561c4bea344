// Windows' own upper-casing of names, the invariant locale's.
#include <windows.h>

#include "platform/name_case.h"

namespace korvane::platform {

std::u16string NameCaseKey(std::u16string_view name) {
  std::u16string key(name.size(), u'\0');
  if (name.empty()) return key;
  const auto* in = reinterpret_cast<const wchar_t*>(name.data());
  const int size = static_cast<int>(name.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in, size, reinterpret_cast<wchar_t*>(&key[0]), size,
                    nullptr, nullptr, 0) != size)
    key.assign(name);  // not to be had: the name as it is
  return key;
}

}  // namespace korvane::platform
