/*
 * Each side is scaled by 0.9 to the power `steps` and rounded half up, never below 1: 1000 pixels
 * after two steps becomes 810.
 */
#include "pipeline/size_limit.h"

#include <cmath>

namespace korvane {

PixelSize ShrunkSize(PixelSize size, int steps) {
  const double factor = std::pow(0.9, steps);
  const auto side = [factor](std::uint32_t s) {
    const double v = std::floor(s * factor + 0.5);
    return v < 1.0 ? std::uint32_t{1} : static_cast<std::uint32_t>(v);
  };
  return {side(size.width), side(size.height)};
}

}  // namespace korvane
