// A plain separable Lanczos-3: rows first into a float plane of the target's
// width, then columns into the target. Each output sample's taps are the
// source samples under the kernel stretched by the reduction, weights
// normalised over the taps that exist, so the edges keep their level.
#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace korvane {
namespace {

// The DCT scaling leaves the filter at least twice the target's pixels.
constexpr std::uint64_t kMargin = 2;
constexpr double kLobes = 3.0;
constexpr double kPi = 3.14159265358979323846;

double Lanczos(double x) {
  if (x == 0.0) return 1.0;
  if (x <= -kLobes || x >= kLobes) return 0.0;
  const double px = kPi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The taps of every output sample along one side: for output i, `count`
// weights from source sample first[i], at weights[i * taps].
struct Taps {
  int taps = 0;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
};

int TapCount(std::uint32_t side, std::uint32_t target) {
  const double scale = target < side ? static_cast<double>(side) / target : 1.0;
  return static_cast<int>(std::ceil(kLobes * scale)) * 2 + 1;
}

void MakeTaps(std::uint32_t side, std::uint32_t target, Taps* t) {
  const double scale = static_cast<double>(side) / target;
  const double stretch = scale > 1.0 ? scale : 1.0;
  const double support = kLobes * stretch;
  t->taps = TapCount(side, target);
  t->first.resize(target);
  t->count.resize(target);
  t->weights.assign(std::size_t{target} * static_cast<std::size_t>(t->taps), 0.0f);
  for (std::uint32_t i = 0; i < target; ++i) {
    const double center = (i + 0.5) * scale;
    long lo = static_cast<long>(std::floor(center - support + 0.5));
    long hi = static_cast<long>(std::floor(center + support + 0.5));
    if (lo < 0) lo = 0;
    if (hi > static_cast<long>(side)) hi = static_cast<long>(side);
    if (hi - lo > t->taps) hi = lo + t->taps;
    if (hi <= lo) hi = lo + 1;
    double sum = 0.0;
    float* w = &t->weights[std::size_t{i} * static_cast<std::size_t>(t->taps)];
    for (long s = lo; s < hi; ++s) {
      const double v = Lanczos((s + 0.5 - center) / stretch);
      w[s - lo] = static_cast<float>(v);
      sum += v;
    }
    if (sum != 0.0)
      for (long s = lo; s < hi; ++s) w[s - lo] = static_cast<float>(w[s - lo] / sum);
    t->first[i] = static_cast<std::uint32_t>(lo);
    t->count[i] = static_cast<std::uint32_t>(hi - lo);
  }
}

std::uint8_t Clamp(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v + 0.5f);
}

}  // namespace

int ShrinkOnLoadEighths(std::uint32_t side, std::uint32_t targetSide) {
  for (int m = 1; m < 8; ++m) {
    // The decoder's scaled side, ceil(side * m / 8).
    const std::uint64_t scaled = (std::uint64_t{side} * static_cast<std::uint64_t>(m) + 7) / 8;
    if (scaled >= kMargin * targetSide) return m;
  }
  return 8;
}

std::uint64_t ResizeScratchBytes(std::uint32_t width, std::uint32_t height, std::uint32_t targetWidth,
                                 std::uint32_t targetHeight, int channels) {
  const std::uint64_t plane =
      std::uint64_t{targetWidth} * (std::uint64_t{height} + 1) * static_cast<std::uint64_t>(channels) * sizeof(float);
  const std::uint64_t taps = (std::uint64_t{targetWidth} * static_cast<std::uint64_t>(TapCount(width, targetWidth)) +
                              std::uint64_t{targetHeight} * static_cast<std::uint64_t>(TapCount(height, targetHeight))) *
                                 sizeof(float) +
                             (std::uint64_t{targetWidth} + targetHeight) * 2 * sizeof(std::uint32_t);
  return plane + taps;
}

bool Resize(const std::uint8_t* const* source, std::uint32_t width, std::uint32_t height, int channels,
            std::uint8_t* const* target, std::uint32_t targetWidth, std::uint32_t targetHeight) {
  Taps across, down;
  std::vector<float> plane;
  try {
    MakeTaps(width, targetWidth, &across);
    MakeTaps(height, targetHeight, &down);
    plane.resize(std::size_t{targetWidth} * height * static_cast<std::size_t>(channels));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::size_t ch = static_cast<std::size_t>(channels);
  const std::size_t planeRow = std::size_t{targetWidth} * ch;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = source[y];
    float* out = &plane[y * planeRow];
    for (std::uint32_t x = 0; x < targetWidth; ++x) {
      const float* w = &across.weights[std::size_t{x} * static_cast<std::size_t>(across.taps)];
      const std::uint8_t* p = in + std::size_t{across.first[x]} * ch;
      for (std::size_t c = 0; c < ch; ++c) {
        float sum = 0.0f;
        for (std::uint32_t k = 0; k < across.count[x]; ++k) sum += w[k] * p[k * ch + c];
        out[x * ch + c] = sum;
      }
    }
  }
  // Columns a whole row at a time, so that the plane is read in order.
  std::vector<float> sums;
  try {
    sums.resize(planeRow);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::uint32_t y = 0; y < targetHeight; ++y) {
    const float* w = &down.weights[std::size_t{y} * static_cast<std::size_t>(down.taps)];
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (std::uint32_t k = 0; k < down.count[y]; ++k) {
      const float* in = &plane[(down.first[y] + k) * planeRow];
      for (std::size_t i = 0; i < planeRow; ++i) sums[i] += w[k] * in[i];
    }
    std::uint8_t* out = target[y];
    for (std::size_t i = 0; i < planeRow; ++i) out[i] = Clamp(sums[i]);
  }
  return true;
}

}  // namespace korvane
