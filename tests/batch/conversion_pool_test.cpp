// The threads one conversion may decode on: what the other conversions of
// the batch leave of the processors.
#include <gtest/gtest.h>

#include "batch/conversion_pool.h"

namespace korvane {
namespace {

TEST(ConversionPool, ADecodeTakesTheProcessorsTheOtherConversionsLeave) {
  struct Case { std::uint32_t processors, underWay, threads; };
  const Case cases[] = {
      {4, 1, 4},   // alone: every processor
      {4, 0, 4},   // asked outside a conversion: none under way
      {4, 3, 2},   // two others
      {4, 4, 1},   // the batch fills the processors
      {2, 16, 1},  // more under way than processors: at least one
      {1, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodingThreads(c.processors, c.underWay), c.threads) << c.processors << " " << c.underWay;
}

}  // namespace
}  // namespace korvane
