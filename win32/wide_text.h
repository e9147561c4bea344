// Wide and UTF-16 views of the same text: wchar_t is 16 bits on Windows, so
// the core's text goes to and from the Win32 calls unit for unit.
#pragma once

#include <string>

namespace korvane {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows target's wchar_t is UTF-16");

inline std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
inline std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace korvane
