// Blur and soft focus: 3x3, 5x5 and 7x7 binomial blurs and the two soft
// focuses, which average a blur (7x7 binomial, or a 16x16 box) with the
// unblurred picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_rows.h"

namespace korvane {

// The blur's scratch rows, taken from the same budget as the pictures: a
// ring of original rows and the column (and box window) sums. Their owner
// keeps them for later pictures whose rows are as long.
struct BlurScratchRows {
  ImageRows ring;    // original rows: the window's rows above its centre, and one
  ImageRows column;  // vertical sums, one 16-bit value per byte of a row
  ImageRows window;  // box only: sums of 16 consecutive column sums
  std::size_t rowBytes = 0;  // the row length they were made for

  void Free() {
    ring.Free();
    column.Free();
    window.Free();
    rowBytes = 0;
  }
};

// Blurs the picture in place by `mode` (a BlurMode; 0 and unknown values
// change nothing), each channel on its own. Near the edges only the window
// positions inside the picture count, weighted and normalised. A picture
// narrower or lower than the window stays as it is. False, with the picture
// as it was, only when the scratch rows cannot be had. `scratch` is the
// caller's, made anew only when it does not fit this picture and mode.
bool ApplyBlur(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::int32_t mode, BlurScratchRows& scratch);

// The same with scratch rows for this call alone.
bool ApplyBlur(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::int32_t mode);

// What ApplyBlur with `kept` would newly take from the budget for a picture
// `width` pixels wide: nothing when `kept` fits or the mode blurs nothing,
// else the bound of 21 rows of three bytes a pixel.
std::uint64_t BlurScratchBytes(const BlurScratchRows& kept, std::uint32_t width, bool singleChannel,
                               std::int32_t mode);

}  // namespace korvane
