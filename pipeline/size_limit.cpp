#include "pipeline/size_limit.h"

#include <cmath>

namespace korvane {

int HighestFittingQuality(int fitting, int tooLarge, const std::function<bool(int)>& fits) {
  while (tooLarge - fitting > 1) {
    const int q = fitting + (tooLarge - fitting) / 2;
    if (fits(q)) fitting = q;
    else tooLarge = q;
  }
  return fitting;
}

PixelSize ShrunkSize(PixelSize size, int steps) {
  const double factor = std::pow(0.9, steps);
  const auto side = [factor](std::uint32_t s) {
    const double v = std::floor(s * factor + 0.5);
    return v < 1.0 ? std::uint32_t{1} : static_cast<std::uint32_t>(v);
  };
  return {side(size.width), side(size.height)};
}

}  // namespace korvane
