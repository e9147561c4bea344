// The stopped clock most tests run on: it reads `clockNow`, which starts at
// 2011/03/05 14:32:07 and which a test moves on by hand.
#pragma once

#include "platform/clock.h"
#include "support/platform_hooks.h"

namespace korvane::testing {

constexpr platform::LocalTime kTestTime = {2011, 3, 5, 14, 32, 7};

extern platform::LocalTime clockNow;
platform::LocalTime TestClock();

// TestClock at kTestTime in place of the machine's clock.
class ScopedTestClock : ScopedClock {
 public:
  ScopedTestClock();
};

}  // namespace korvane::testing
