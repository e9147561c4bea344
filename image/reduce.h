// A picture made 1/N of its size by averaging: each output pixel is the
// rounded mean of every source pixel of its N x N box, the boxes at the
// right and bottom edges holding only the pixels that exist. The sizes are
// the ones libjpeg's DCT scaling gives, ceil(W / N) x ceil(H / N).
#pragma once

#include <cstdint>

namespace korvane {

// ceil(side / n), for n >= 1.
inline std::uint32_t ReducedSide(std::uint32_t side, int n) {
  return side / static_cast<std::uint32_t>(n) + (side % static_cast<std::uint32_t>(n) != 0 ? 1 : 0);
}

// Fills `target` (ReducedSide(width, n) x ReducedSide(height, n)) from
// `source` (width x height), `channels` 1 or 3 bytes a pixel, 1 <= n <= 16.
void ReduceByAveraging(const std::uint8_t* const* source, std::uint32_t width, std::uint32_t height,
                       int channels, int n, std::uint8_t* const* target);

}  // namespace korvane
