// The exact resize that follows the DCT scaling when a size is asked in
// pixels: the decoder first shrinks the picture by M/8 to a size that still
// leaves the filter enough pixels, then a separable high-quality filter
// gives the asked size.
#pragma once

#include <cstdint>

namespace korvane {

// The eighths (1..8) the decoder scales by before resizing `side` pixels to
// `targetSide`: the smallest M of 2, 4 and 6 whose scaled side keeps the
// filter's margin over the target (8 when none does).
int ShrinkOnLoadEighths(std::uint32_t side, std::uint32_t targetSide);

// The bytes Resize needs beside its source and target rows, for the memory
// budget.
std::uint64_t ResizeScratchBytes(std::uint32_t width, std::uint32_t height, std::uint32_t targetWidth,
                                 std::uint32_t targetHeight, int channels);

// Fills `target` (targetWidth x targetHeight rows) from `source` (width x
// height rows), `channels` 1 or 3 bytes a pixel. False, with `target`
// untouched, when the scratch cannot be had.
bool Resize(const std::uint8_t* const* source, std::uint32_t width, std::uint32_t height, int channels,
            std::uint8_t* const* target, std::uint32_t targetWidth, std::uint32_t targetHeight);

}  // namespace korvane
