// Copies of whole rows inside the effects' passes. The wide form moves 32
// bytes a step itself rather than calling the C runtime's copy: the 32-bit
// program's runtime copy (the system's msvcrt) took up to twice as long as the
// native build's over a picture's rows when measured under Wine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "effects/wide_path.h"

#ifdef KORVANE_WIDE_X86
#include <immintrin.h>
#endif

namespace korvane {

#ifdef KORVANE_WIDE_X86
KORVANE_WIDE_TARGET inline void CopyRowWide(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 32), b);
  }
  for (; i < n; ++i) to[i] = from[i];
}
#endif

// `from` and `to` do not overlap.
inline void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
#ifdef KORVANE_WIDE_X86
  if (WideCpu()) return CopyRowWide(to, from, n);
#endif
  std::memcpy(to, from, n);
}

}  // namespace korvane
