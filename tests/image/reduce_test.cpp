#include "image/reduce.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/picture.h"
#include "support/picture_fixtures.h"

namespace korvane {
namespace {

using testing::Picture;

// Every size around the box sides, every scale and odd box sides, both
// pixel widths, against the mean taken box by box as defined; rows of
// exactly their pixels so that the sanitizers see any read past an edge.
TEST(ReduceByAveraging, EveryOutputPixelIsTheRoundedMeanOfItsBox) {
  for (const auto& [w, h] : testing::EdgeSizes())
    for (int channels : {1, 3})
      for (int n : {1, 2, 3, 4, 7, 8}) {
        Picture source(w, h, channels);
        source.FillRandom(static_cast<std::uint32_t>(w * 131 + h * 7 + n));
        std::vector<std::uint8_t> flat;
        for (const auto& row : source.data) flat.insert(flat.end(), row.begin(), row.end());

        const int ow = static_cast<int>(ReducedSide(static_cast<std::uint32_t>(w), n));
        const int oh = static_cast<int>(ReducedSide(static_cast<std::uint32_t>(h), n));
        ASSERT_EQ(ow, (w + n - 1) / n);
        Picture target(ow, oh, channels);
        ReduceByAveraging(source.Rows(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), channels, n,
                          target.Rows());
        std::vector<std::uint8_t> got;
        for (const auto& row : target.data) got.insert(got.end(), row.begin(), row.end());
        EXPECT_EQ(got, testing::BoxAverage(flat, w, h, channels, n)) << w << "x" << h << " /" << n << " " << channels;
      }
}

}  // namespace
}  // namespace korvane
