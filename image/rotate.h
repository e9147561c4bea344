// Turns and flips, copied from one ImageRows into another of the target size.
#pragma once

#include <cstdint>

namespace korvane {

// Fills `target` from `source` (width x height) for RotationMode 1 to 5; any
// other value is taken as 5 (upside-down flip). A quarter turn's target is
// height x width. Source and target must not share storage.
void RotateRows(int mode, bool singleChannel, std::uint8_t* const* target,
                const std::uint8_t* const* source, int width, int height);

// The EXIF orientations 2 to 8 carried out the same way, making a picture
// stored as `orientation` upright: 2 mirror left-right, 3 half turn, 4 mirror
// top-bottom, 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter
// turn counter-clockwise. 1 and unknown values write nothing.
void OrientRows(int orientation, bool singleChannel, std::uint8_t* const* target,
                const std::uint8_t* const* source, int width, int height);
// True for the orientations whose upright picture is height x width.
bool OrientationSwapsSides(int orientation);

}  // namespace korvane
