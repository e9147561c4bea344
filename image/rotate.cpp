#include "image/rotate.h"

#include <cstring>

#include "settings/output_settings.h"

namespace korvane {
namespace {

template <int N>
inline void CopyPixel(std::uint8_t* dst, const std::uint8_t* src) {
  for (int k = 0; k < N; ++k) dst[k] = src[k];
}

// Quarter turns read the source down a column for every target row; going
// through square tiles keeps both sides in cache.
constexpr int kTile = 64;

// The four moves whose target is height wide and width high: target pixel
// (x, y) takes source row x (or height-1-x, counted from the bottom) and
// source column y (or width-1-y, from the right).
//   clockwise turn       bottom, left:  the bottom-left corner becomes the top-left
//   counter-clockwise    top, right:    the top-right corner becomes the top-left
//   transpose            top, left:     across the top-left to bottom-right diagonal
//   transverse           bottom, right: across the other diagonal
template <int N, bool kFromBottom, bool kFromRight>
void SwapSides(std::uint8_t* const* target, const std::uint8_t* const* source, int width, int height) {
  for (int ty0 = 0; ty0 < width; ty0 += kTile) {
    const int ty1 = ty0 + kTile < width ? ty0 + kTile : width;
    for (int tx0 = 0; tx0 < height; tx0 += kTile) {
      const int tx1 = tx0 + kTile < height ? tx0 + kTile : height;
      for (int ty = ty0; ty < ty1; ++ty) {
        std::uint8_t* out = target[ty];
        const std::size_t column = std::size_t(kFromRight ? width - 1 - ty : ty) * N;
        for (int tx = tx0; tx < tx1; ++tx)
          CopyPixel<N>(out + std::size_t(tx) * N, source[kFromBottom ? height - 1 - tx : tx] + column);
      }
    }
  }
}

template <int N>
void MirrorRow(std::uint8_t* out, const std::uint8_t* in, int width) {
  for (int x = 0; x < width; ++x) CopyPixel<N>(out + std::size_t(x) * N, in + std::size_t(width - 1 - x) * N);
}

template <int N>
void Rotate(int mode, std::uint8_t* const* target, const std::uint8_t* const* source, int width,
            int height) {
  const std::size_t rowBytes = std::size_t(width) * N;
  switch (mode) {
    case kRotateClockwise:
      SwapSides<N, true, false>(target, source, width, height);
      break;
    case kRotateCounterClockwise:
      SwapSides<N, false, true>(target, source, width, height);
      break;
    case kRotate180:
      for (int y = 0; y < height; ++y) MirrorRow<N>(target[y], source[height - 1 - y], width);
      break;
    case kFlipHorizontal:
      for (int y = 0; y < height; ++y) MirrorRow<N>(target[y], source[y], width);
      break;
    default:  // kFlipVertical and anything unknown
      for (int y = 0; y < height; ++y) std::memcpy(target[y], source[height - 1 - y], rowBytes);
      break;
  }
}

template <int N>
void Orient(int orientation, std::uint8_t* const* target, const std::uint8_t* const* source, int width,
            int height) {
  switch (orientation) {
    case 2: Rotate<N>(kFlipHorizontal, target, source, width, height); break;
    case 3: Rotate<N>(kRotate180, target, source, width, height); break;
    case 4: Rotate<N>(kFlipVertical, target, source, width, height); break;
    case 5: SwapSides<N, false, false>(target, source, width, height); break;
    case 6: Rotate<N>(kRotateClockwise, target, source, width, height); break;
    case 7: SwapSides<N, true, true>(target, source, width, height); break;
    case 8: Rotate<N>(kRotateCounterClockwise, target, source, width, height); break;
    default: break;
  }
}

}  // namespace

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void OrientRows(int orientation, bool singleChannel, std::uint8_t* const* target,
                const std::uint8_t* const* source, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (singleChannel)
    Orient<1>(orientation, target, source, width, height);
  else
    Orient<3>(orientation, target, source, width, height);
}

void RotateRows(int mode, bool singleChannel, std::uint8_t* const* target,
                const std::uint8_t* const* source, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (singleChannel)
    Rotate<1>(mode, target, source, width, height);
  else
    Rotate<3>(mode, target, source, width, height);
}

}  // namespace korvane
