/*
 * Reads bytes as little-endian UTF-16 code units.
 */
#include "support/utf16_text.h"

#include "support/files.h"

namespace korvane::testing {

std::u16string Units(const std::vector<std::uint8_t>& bytes, OddByte odd) {
  std::u16string text;
  // Low byte first: 0x41 0x00 gives u'A'. An odd last byte is left to the check below.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  if (odd == OddByte::kShownAsFFFF && bytes.size() % 2) text += u'\xFFFF';
  return text;
}

std::u16string ReadUtf16File(const std::u16string& path) { return Units(ReadBytes(path)); }

}  // namespace korvane::testing
