#include <gtest/gtest.h>

#include "image/image_rows.h"
#include "support/platform_hooks.h"

namespace korvane {
namespace {

// The picture budget is three quarters of the address space the process
// has: 1.5 GiB for a 32-bit program, 3 GiB for a large-address-aware one on
// 64-bit Windows.
TEST(ImageBudget, FollowsTheAddressSpaceTheProcessHas) {
  struct Case { std::uint64_t addressSpace, budget; };
  const Case cases[] = {{2ull << 30, 1536ull << 20}, {4ull << 30, 3ull << 30}, {64 << 10, 48 << 10}};
  for (const Case& c : cases) {
    const testing::ScopedAddressSpace space(c.addressSpace);
    EXPECT_EQ(AddressSpaceImageBudget(), c.budget);
  }
  {
    // A picture that fits what the budget leaves is had; one that passes it
    // is not. What earlier work of this process still holds (a cached
    // vignette mask) counts against the budget too.
    const testing::ScopedAddressSpace space((ImageBytesInUse() + (48 << 10) + 2) / 3 * 4);
    ImageRows fits, passes;
    EXPECT_EQ(fits.Allocate(100, 100, 3), RowAllocation::kAllocated);  // 30 KB of 48
    EXPECT_EQ(passes.Allocate(100, 100, 3), RowAllocation::kNoRow);    // 60 KB
  }
  EXPECT_GE(AddressSpaceImageBudget(), 1536ull << 20);
}

}  // namespace
}  // namespace korvane
