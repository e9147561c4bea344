// A HEIC picture of 8 x 8 pixels (HEVC, 4:2:0), decoded once before the
// first real picture so that the library's first-use set-up is done by the
// time conversions run side by side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

extern const std::uint8_t kHeifWarmUpPicture[];
extern const std::size_t kHeifWarmUpPictureSize;

}  // namespace korvane
