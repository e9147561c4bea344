// The search a file-size limit runs: the highest quality whose whole file
// fits, and the picture made smaller a tenth at a time when even a low
// quality does not.
#pragma once

#include "settings/output_size.h"

namespace korvane {

// The lowest quality a limit settles for before the picture is made smaller.
constexpr int kLowestLimitQuality = 10;

// The highest quality q with `fitting` < q < `tooLarge` for which fits(q)
// holds, or `fitting` when none does: a bisection, as the file grows with
// the quality, of at most ceil(log2(tooLarge - fitting)) calls. `fitting` 0
// and `tooLarge` 101 search the whole range 1..100. A template, so that
// nothing is allocated that a library error's jump out of `fits` would leak.
template <typename Fits>
int HighestFittingQuality(int fitting, int tooLarge, Fits&& fits) {
  while (tooLarge - fitting > 1) {
    const int q = fitting + (tooLarge - fitting) / 2;
    if (fits(q)) fitting = q;
    else tooLarge = q;
  }
  return fitting;
}

// `size` made 10% smaller `steps` times over, each side rounded to the
// nearest pixel and at least 1.
PixelSize ShrunkSize(PixelSize size, int steps);

}  // namespace korvane
