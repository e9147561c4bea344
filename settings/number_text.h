// Numbers as the report, the history file and the options write them.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Decimal digits of `value`.
std::u16string DecimalText(long long value);
// "%0*d": `value` in decimal, zero-padded to at least `width` digits.
std::u16string ZeroPadded(long long value, int width);
// "%06X" of a colour: its stored 0x00BBGGRR value, so blue comes first.
std::u16string FormatHex6(std::uint32_t value);

}  // namespace korvane
