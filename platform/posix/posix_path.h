#pragma once

#include <string>

namespace korvane::platform {

// The path's bytes for POSIX calls (Utf16ToNameBytes, so a name read as
// bytes that are not UTF-8 reaches the same file): "\" becomes "/", so joined
// Windows-style paths work.
std::string NativePath(const std::u16string& path);

}  // namespace korvane::platform
