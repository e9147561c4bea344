// File names as Windows compares them: letter case ignored, by its own
// upper-casing, which leaves alone every letter whose capital turns back
// into another small letter (µ, ı, ſ, ς, the title-case digraphs).
#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

// `name` with its letters made capitals that way: two names with the same
// key are one name to Windows ("Łódź.jpg" and "łÓDŹ.JPG"), on every system.
std::u16string NameCaseKey(std::u16string_view name);

}  // namespace korvane::platform
