// The orientation a camera or phone records in its EXIF block: how the
// stored rows must be flipped or turned to stand upright.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// Orientation values 1 to 8; 1 is "as stored".
constexpr int kOrientationAsStored = 1;

// The orientation (tag 0x0112 of IFD0) in the payload of an APP1 segment
// that starts "Exif\0\0", in either byte order. The payload is untrusted:
// anything out of bounds, of the wrong type or out of range, and any
// segment that is not EXIF, gives kOrientationAsStored. Only IFD0 is read.
int ParseExifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace korvane
