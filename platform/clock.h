// The local time, the tick count and sleeping, with a clock tests can set.
#pragma once

#include <cstdint>

namespace korvane::platform {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The local date and time, or what the test source set below returns.
LocalTime QueryLocalTime();
// Replaces the clock of QueryLocalTime (nullptr: the real one again), so that
// folder names and time stamps are predictable in tests.
void SetLocalTimeSourceForTesting(LocalTime (*source)());
// The clock set there (nullptr: the real one).
LocalTime (*LocalTimeSourceForTesting())();

// Milliseconds since some fixed moment; wraps after 49 days.
std::uint32_t QueryTickCount();
void SleepMilliseconds(std::uint32_t ms);

}  // namespace korvane::platform
