#include "image/reduce.h"

#include <cstddef>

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

// The sums of one box's samples: `boxWidth` pixels from pixel `first` of
// each of its `boxRows` rows, in integers, every source byte read once.
template <int kChannels>
void SumBox(const std::uint8_t* const* rows, std::uint32_t boxRows, std::size_t first, std::uint32_t boxWidth,
            std::uint32_t* sum) {
  for (int c = 0; c < kChannels; ++c) sum[c] = 0;
  for (std::uint32_t r = 0; r < boxRows; ++r) {
    const std::uint8_t* p = rows[r] + first * kChannels;
    for (std::uint32_t i = 0; i < boxWidth; ++i, p += kChannels)
      for (int c = 0; c < kChannels; ++c) sum[c] += p[c];
  }
}

// One output row from the `boxRows` source rows starting at `rows`.
template <int kChannels>
void ReduceRow(const std::uint8_t* const* rows, std::uint32_t boxRows, std::uint32_t width, std::uint32_t n,
               std::uint8_t* out) {
  const std::uint32_t fullBoxes = width / n;
  const std::uint32_t lastWidth = width % n;
  const Divider full(n * boxRows);
  std::uint32_t sum[kChannels];
  for (std::uint32_t box = 0; box < fullBoxes; ++box) {
    SumBox<kChannels>(rows, boxRows, std::size_t{box} * n, n, sum);
    for (int c = 0; c < kChannels; ++c) *out++ = full(sum[c]);
  }
  if (lastWidth == 0) return;
  const Divider edge(lastWidth * boxRows);
  SumBox<kChannels>(rows, boxRows, std::size_t{fullBoxes} * n, lastWidth, sum);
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
