#include "image/reduce.h"

namespace korvane {
namespace {

// The rounded quotient; full boxes of a power-of-two side divide by shifting.
struct Divider {
  std::uint32_t count;
  int shift;  // -1: no power of two

  explicit Divider(std::uint32_t c) : count(c), shift(-1) {
    for (int s = 0; s < 31; ++s)
      if ((std::uint32_t{1} << s) == c) shift = s;
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint32_t rounded = sum + count / 2;
    return static_cast<std::uint8_t>(shift >= 0 ? rounded >> shift : rounded / count);
  }
};

// One output row from the `boxRows` source rows starting at `rows`: each
// box sums its part of every one of its rows in integers, so every source
// byte is read once.
template <int kChannels>
void ReduceRow(const std::uint8_t* const* rows, std::uint32_t boxRows, std::uint32_t width, std::uint32_t n,
               std::uint8_t* out) {
  const std::uint32_t fullBoxes = width / n;
  const std::uint32_t lastWidth = width % n;
  const Divider full(n * boxRows);
  for (std::uint32_t box = 0; box < fullBoxes; ++box) {
    std::uint32_t sum[kChannels] = {};
    for (std::uint32_t r = 0; r < boxRows; ++r) {
      const std::uint8_t* p = rows[r] + std::size_t{box} * n * kChannels;
      for (std::uint32_t i = 0; i < n; ++i, p += kChannels)
        for (int c = 0; c < kChannels; ++c) sum[c] += p[c];
    }
    for (int c = 0; c < kChannels; ++c) *out++ = full(sum[c]);
  }
  if (lastWidth == 0) return;
  const Divider edge(lastWidth * boxRows);
  std::uint32_t sum[kChannels] = {};
  for (std::uint32_t r = 0; r < boxRows; ++r) {
    const std::uint8_t* p = rows[r] + std::size_t{fullBoxes} * n * kChannels;
    for (std::uint32_t i = 0; i < lastWidth; ++i, p += kChannels)
      for (int c = 0; c < kChannels; ++c) sum[c] += p[c];
  }
  for (int c = 0; c < kChannels; ++c) *out++ = edge(sum[c]);
}

}  // namespace

void ReduceByAveraging(const std::uint8_t* const* source, std::uint32_t width, std::uint32_t height,
                       int channels, int n, std::uint8_t* const* target) {
  const auto side = static_cast<std::uint32_t>(n);
  for (std::uint32_t y = 0, out = 0; y < height; y += side, ++out) {
    const std::uint32_t boxRows = height - y < side ? height - y : side;
    if (channels == 1)
      ReduceRow<1>(source + y, boxRows, width, side, target[out]);
    else
      ReduceRow<3>(source + y, boxRows, width, side, target[out]);
  }
}

}  // namespace korvane
