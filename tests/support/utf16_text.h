// The program's text files (report, history) as UTF-16LE code units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

// What an odd last byte becomes: left out, or shown as U+FFFF where a test
// must see that the file is cut in the middle of a unit.
enum class OddByte { kDropped, kShownAsFFFF };

// `bytes` as little-endian code units, byte-order mark included.
std::u16string Units(const std::vector<std::uint8_t>& bytes, OddByte odd = OddByte::kDropped);

// A UTF-16LE file's code units (byte-order mark included); empty when missing.
std::u16string ReadUtf16File(const std::u16string& path);

}  // namespace korvane::testing
