// The vector form moves 32 bytes a step itself rather than calling the C
// runtime's copy: the 32-bit program's runtime copy (the system's msvcrt)
// took up to twice as long as the native build's over a picture's rows when
// measured under Wine.
#include "effects/row_copy.h"

#include <cstring>

#include "effects/simd/vector.h"

namespace korvane {
namespace {

void CopyRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n) { std::memcpy(to, from, n); }

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void CopyRowVector(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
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

}  // namespace

simd::Kernel<void(std::uint8_t*, const std::uint8_t*, std::size_t)> CopyRow(
    __FILE__, {"row copy", "`memcpy`", "hand-written 32-byte moves"}, CopyRowPlain,
    KORVANE_VECTOR_FORM(CopyRowVector));

}  // namespace korvane
