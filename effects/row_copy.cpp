// Copies of whole rows inside the effects' passes. The wide form moves 32
// bytes a step itself rather than calling the C runtime's copy: the 32-bit
// program's runtime copy (the system's msvcrt) took up to twice as long as the
// native build's over a picture's rows when measured under Wine.
#include <cstring>

#include "effects/kernel_paths.h"
#include "effects/vector.h"

namespace korvane {

void CopyRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n) { std::memcpy(to, from, n); }

#ifdef KORVANE_WIDE_X86
KORVANE_WIDE_TARGET void CopyRowWide(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  using namespace vec;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const Vec a = LoadUnaligned(from + i), b = LoadUnaligned(from + i + 32);
    StoreUnaligned(to + i, a);
    StoreUnaligned(to + i + 32, b);
  }
  for (; i < n; ++i) to[i] = from[i];
}
#endif

}  // namespace korvane
