// Software prefetch for passes over a picture's rows. Each row is its own
// block of a few pages, and the processor's own prefetch neither crosses a
// page end nor guesses where the next row starts, so a pass that streams
// through rows stalls at every page; asking for the bytes a fixed distance
// ahead (in the next row once this one ends) keeps them arriving.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/simd/target.h"

namespace korvane {

// Far enough ahead to cover the memory's latency at these passes' speed
// (measured: a third of this was clearly slower on the colour modes), near
// enough for the lines to still be in the first-level cache when reached.
constexpr std::size_t kPrefetchAhead = 3072;

// The byte `distance` past offset i of a row of rowBytes, continuing into
// `next` (the following row, or the row itself for the last one) and never
// past its end.
KORVANE_ALWAYS_INLINE const std::uint8_t* AheadInRows(const std::uint8_t* row, const std::uint8_t* next,
                                                      std::size_t rowBytes, std::size_t i,
                                                      std::size_t distance = kPrefetchAhead) {
  const std::size_t ahead = i + distance;
  if (ahead < rowBytes) return row + ahead;
  return next + (ahead - rowBytes < rowBytes ? ahead - rowBytes : rowBytes - 1);
}

// Asks for `lines` cache lines from `at` on, to be written.
KORVANE_ALWAYS_INLINE void PrefetchLines(const std::uint8_t* at, int lines) {
#if defined(__GNUC__)
  for (int k = 0; k < lines; ++k) __builtin_prefetch(at + 64 * k, 1);
#else
  (void)at;
  (void)lines;
#endif
}

}  // namespace korvane
