/*
 * Computes the pixel size a long-edge or fit-box request gives an upright picture, keeping its
 * proportions and only ever shrinking. Side turns each asked length into a box side, and
 * AskedOutputSize finds the side that binds and scales the other one through ScaledSide.
 */
#include "settings/output_size.h"

namespace korvane {
namespace {

bool QuarterTurn(int rotation) { return rotation == kRotateClockwise || rotation == kRotateCounterClockwise; }

std::uint32_t Side(std::int32_t asked) {
  // Asks of zero or below count as unset (0), a free side, not a zero-pixel one.
  if (asked <= 0) return 0;
  return static_cast<std::uint32_t>(asked > kMaxAskedSide ? kMaxAskedSide : asked);
}

}  // namespace

std::uint32_t ScaledSide(std::uint32_t side, std::uint64_t num, std::uint64_t den) {
  // Adding den before dividing by 2*den rounds half up: side 48, num 32, den 64 gives (3072 + 64)
  // / 128 = 24.
  const std::uint64_t v = (std::uint64_t{side} * num * 2 + den) / (den * 2);
  return v == 0 ? 1 : static_cast<std::uint32_t>(v);
}

PixelSize AskedOutputSize(PixelSize upright, const OutputSettings& settings) {
  const std::uint64_t w = upright.width, h = upright.height;
  // A zero side is returned as it is, which keeps w and h from being used as divisors.
  if (w == 0 || h == 0) return upright;
  std::uint64_t boxW = 0, boxH = 0;
  if (settings.sizeMode == kSizeLongEdge) {
    boxW = boxH = Side(settings.longEdge);
  } else if (settings.sizeMode == kSizeFit) {
    boxW = Side(settings.fitWidth);
    boxH = Side(settings.fitHeight);
    if (QuarterTurn(settings.rotation)) {
      const std::uint64_t t = boxW;
      boxW = boxH;
      boxH = t;
    }
  }
  // The side that binds is the one with the smaller box-to-picture ratio; a
  // free side never binds.
  const bool widthBinds = boxW != 0 && (boxH == 0 || boxW * h <= boxH * w);
  const bool heightBinds = !widthBinds && boxH != 0;
  // For 64x48 with long edge 32, 32*48 <= 32*64, so the width binds, giving 32 x ScaledSide(48,
  // 32, 64) = 32x24.
  if (widthBinds && boxW < w) return {static_cast<std::uint32_t>(boxW), ScaledSide(upright.height, boxW, w)};
  if (heightBinds && boxH < h) return {ScaledSide(upright.width, boxH, h), static_cast<std::uint32_t>(boxH)};
  return upright;
}

}  // namespace korvane
