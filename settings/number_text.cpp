/*
 * Builds UTF-16 digit strings by repeated division, collecting the digits lowest first.
 */
#include "settings/number_text.h"

namespace korvane {

std::u16string DecimalText(long long value) {
  char16_t digits[24];
  int n = 0;
  // Negating in unsigned arithmetic keeps the most negative long long in range; its 19 digits fit
  // the 24 slots.
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::u16string out;
  if (value < 0) out += u'-';
  while (n > 0) out += digits[--n];
  return out;
}

std::u16string ZeroPadded(long long value, int width) {
  std::u16string digits = DecimalText(value < 0 ? -value : value);
  const int sign = value < 0 ? 1 : 0;
  // For ZeroPadded(-7, 3), the digits "7" are padded to the width less the sign, giving "07", then
  // become "-07".
  if (static_cast<int>(digits.size()) + sign < width)
    digits.insert(0, static_cast<std::size_t>(width - sign) - digits.size(), u'0');
  if (sign) digits.insert(0, 1, u'-');
  return digits;
}

std::u16string FormatHex6(std::uint32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  // 0x1234 gives "001234"; values above 0xFFFFFF keep all their digits.
  if (out.size() < 6) out.insert(0, 6 - out.size(), u'0');
  return out;
}

}  // namespace korvane
