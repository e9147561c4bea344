#include "image/resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "support/allocation_failures.h"
#include "support/picture.h"

namespace korvane {
namespace {

using testing::Picture;

bool DoResize(const Picture& source, Picture& target) {
  return Resize(source.Rows(), static_cast<std::uint32_t>(source.width), static_cast<std::uint32_t>(source.height),
                source.channels, target.Rows(), static_cast<std::uint32_t>(target.width),
                static_cast<std::uint32_t>(target.height));
}

// Shrinking, enlarging, one side only, down to a single pixel, both pixel
// widths: a flat picture stays exactly flat (no ringing, no edge leak, no
// channel mixed into another), in rows of exactly their pixels so that the
// sanitizers see any read or write past an edge.
TEST(Resize, FlatPictureStaysFlatAtEverySize) {
  const std::vector<std::pair<int, int>> targets = {{1, 1}, {1, 5}, {5, 1}, {7, 3}, {16, 16}, {40, 9}};
  const std::uint8_t colour[3] = {12, 200, 255};
  for (const auto& [w, h] : testing::EdgeSizes())
    for (const auto& [tw, th] : targets)
      for (int channels : {1, 3}) {
        Picture source(w, h, channels);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) source.At(x, y)[c] = colour[c];
        Picture target(tw, th, channels);
        ASSERT_GT(ResizeScratchBytes(w, h, tw, th, channels), 0u);
        ASSERT_TRUE(DoResize(source, target)) << w << "x" << h << " to " << tw << "x" << th;
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw; ++x)
            for (int c = 0; c < channels; ++c)
              ASSERT_EQ(target.Get(x, y, c), colour[c])
                  << w << "x" << h << " to " << tw << "x" << th << " ch " << channels << " at " << x << "," << y;
      }
}

// The packed pixels are split and woven back in their order: an RGB resize
// is, channel for channel, the grey resize of that channel.
TEST(Resize, RgbIsEachChannelResizedAlone) {
  Picture rgb(37, 29, 3);
  rgb.FillPhotoLike(5);
  Picture out(13, 11, 3);
  ASSERT_TRUE(DoResize(rgb, out));
  for (int c = 0; c < 3; ++c) {
    Picture grey(37, 29, 1);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x) grey.At(x, y)[0] = rgb.Get(x, y, c);
    Picture greyOut(13, 11, 1);
    ASSERT_TRUE(DoResize(grey, greyOut));
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(out.Get(x, y, c), greyOut.Get(x, y)) << c << " " << x << "," << y;
  }
}

// Lanczos-3 widened by the scale when shrinking, straight from its
// definition in doubles, for the pixels whose taps all fall inside.
double Lanczos3(double x) {
  if (x == 0) return 1;
  if (std::fabs(x) >= 3) return 0;
  const double pi = 3.14159265358979323846;
  return 3 * std::sin(pi * x) * std::sin(pi * x / 3) / (pi * pi * x * x);
}

std::vector<std::vector<double>> Weights(int side, int target, int& first, int& last) {
  const double scale = static_cast<double>(side) / target;
  const double widen = std::max(1.0, scale);
  std::vector<std::vector<double>> weights(static_cast<std::size_t>(target), std::vector<double>(side, 0.0));
  first = target;
  last = -1;
  for (int i = 0; i < target; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    double sum = 0;
    for (int j = 0; j < side; ++j) sum += weights[i][j] = Lanczos3((j - centre) / widen);
    for (auto& w : weights[i]) w /= sum;
    const bool inside = centre - 3 * widen >= 0 && centre + 3 * widen <= side - 1;
    if (inside) first = std::min(first, i), last = std::max(last, i);
  }
  return weights;
}

TEST(Resize, ShrinkMatchesLanczos3WithinOneLevel) {
  const int w = 120, h = 90, tw = 41, th = 31;
  // Detail at every frequency but far from 0 and 255, so that no ringing
  // is clipped between the two passes.
  Picture source(w, h, 1);
  std::mt19937 rng(11);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      source.At(x, y)[0] =
          static_cast<std::uint8_t>(128 + 50 * std::sin(x * 0.7) * std::cos(y * 0.4) + int(rng() % 41) - 20);
  Picture target(tw, th, 1);
  ASSERT_TRUE(DoResize(source, target));
  int x0, x1, y0, y1;
  const auto wx = Weights(w, tw, x0, x1);
  const auto wy = Weights(h, th, y0, y1);
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  int worst = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double v = 0;
      for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) v += wy[y][sy] * wx[x][sx] * source.Get(sx, sy);
      const int expected = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
      worst = std::max(worst, std::abs(expected - target.Get(x, y)));
    }
  EXPECT_LE(worst, 1);
}

// A lack of memory anywhere in building or running the resize is a false
// result, never an exception, and leaves the target as it was.
TEST(Resize, LackOfMemoryIsAResult) {
  Picture source(64, 48, 3);
  source.FillPhotoLike(3);
  for (long n = 0;; ++n) {
    Picture target(20, 15, 3);
    target.Fill(7);
    testing::FailOneAllocation(n);
    const bool ok = DoResize(source, target);
    const bool used = testing::FailOneAllocation(-1);
    if (!used) {
      EXPECT_TRUE(ok);
      break;
    }
    if (!ok) {
      Picture untouched(20, 15, 3);
      untouched.Fill(7);
      EXPECT_EQ(target, untouched) << n;
    }
  }
}

// The DCT scaling goes in quarters and keeps three times the target's
// pixels, with libjpeg's rounding up of the scaled side, and does not scale
// when it cannot keep them.
TEST(ShrinkOnLoadEighths, KeepsThreeTimesTheTargetInQuarters) {
  struct Case {
    std::uint32_t side, target;
    int eighths;
  };
  for (const Case& c : {Case{6028, 1600, 8}, Case{6028, 1024, 6}, Case{6028, 400, 2}, Case{6028, 150, 2},
                        Case{5312, 640, 4}, Case{4000, 1000, 6}, Case{1000, 5000, 8}, Case{21, 2, 2}})
    EXPECT_EQ(ShrinkOnLoadEighths(c.side, c.target), c.eighths) << c.side << " to " << c.target;
}

}  // namespace
}  // namespace korvane
