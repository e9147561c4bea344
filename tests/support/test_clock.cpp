/*
 * Holds the stopped clock's time and puts TestClock in the machine clock's place.
 */
#include "support/test_clock.h"

namespace korvane::testing {

platform::LocalTime clockNow = kTestTime;

platform::LocalTime TestClock() { return clockNow; }

// Resets clockNow, so a time moved on earlier never carries over.
ScopedTestClock::ScopedTestClock() : ScopedClock(TestClock) { clockNow = kTestTime; }

}  // namespace korvane::testing
