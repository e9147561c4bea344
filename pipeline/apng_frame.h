// An animated PNG whose default image is not part of its animation (a
// still shown where animations are not): libpng reads only the default
// image, so the animation's first frame is made a PNG of its own here, its
// header and the chunks before the pixels copied, its frame data as IDAT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

struct ApngFirstFrame {
  std::vector<std::uint8_t> file;  // empty: the default image is what to show
  std::uint32_t x = 0, y = 0;      // where the frame lies on the canvas
  std::uint32_t canvasWidth = 0, canvasHeight = 0;
};

// Fills `frame` when the file is such an animation and its first frame lies
// within the canvas; leaves it empty otherwise (an unanimated file, a default
// image that is the first frame, or chunks too damaged to tell: libpng then
// reads the default image and says what is wrong). False when the memory
// for the frame's file cannot be had.
bool FindHiddenDefaultsFirstFrame(const std::uint8_t* data, std::size_t size, ApngFirstFrame* frame);

}  // namespace korvane
