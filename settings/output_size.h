// The output's size in pixels when it is asked as a long edge or a box to
// fit, from the upright picture's size.
#pragma once

#include <cstdint>

#include "settings/output_settings.h"

namespace korvane {

struct PixelSize {
  std::uint32_t width = 0, height = 0;
};

// The upright picture's size after the resize that `settings` asks for
// (sizeMode kSizeLongEdge or kSizeFit): in proportion, rounded to the nearest
// pixel, at least 1 a side, never larger than `upright`. The box is the
// file's: under a quarter turn its sides swap for the upright picture. For
// kSizeScale, and for a box with no side set, `upright` itself.
PixelSize AskedOutputSize(PixelSize upright, const OutputSettings& settings);

// `side` x num / den, rounded to the nearest, at least 1.
std::uint32_t ScaledSide(std::uint32_t side, std::uint64_t num, std::uint64_t den);

}  // namespace korvane
