// An ICC profile for a picture whose colours are stated as code points
// (the colour primaries and transfer characteristics of a HEIF or AVIF
// `nclx` box), so that a picture in Display P3 or BT.2020 keeps its colours
// once its samples are written into a JPEG.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

// The colour primaries codes that describe sRGB's own (BT.709), or none.
constexpr int kPrimariesBt709 = 1;
constexpr int kPrimariesUnspecified = 2;

// An RGB profile with the primaries and white point of `primaries` and the
// curve of `transfer` (the codes of ITU-T H.273). Empty for BT.709 and
// unspecified primaries, which need no profile, and for codes it does not
// know. The same codes always give the same bytes. PQ and HLG (16, 18) are
// not tone-mapped: their samples are described with the sRGB curve, as is
// any transfer it does not know. May throw std::bad_alloc.
std::vector<std::uint8_t> MakeNclxProfile(int primaries, int transfer);

}  // namespace korvane
