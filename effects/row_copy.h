// Copies of whole rows inside the effects' passes (no overlap): a kernel of
// the table, which the blur and the outline-and-shadow fill share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/simd/kernels.h"

namespace korvane {

extern simd::Kernel<void(std::uint8_t* to, const std::uint8_t* from, std::size_t n)> CopyRow;

}  // namespace korvane
