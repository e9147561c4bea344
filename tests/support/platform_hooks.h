// Scoped guards for the OS layer's test hooks: the clock, the write that
// fails, the file size limit and the address space.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/scoped_hook.h"

namespace korvane::testing {

// `source` in place of the machine's clock.
class ScopedClock : ScopedHook<platform::LocalTime (*)()> {
 public:
  explicit ScopedClock(platform::LocalTime (*source)())
      : ScopedHook(platform::LocalTimeSourceForTesting, platform::SetLocalTimeSourceForTesting, source) {}
};

// The write after `afterWrites` more that succeed fails.
class ScopedWriteFailure : ScopedHook<int> {
 public:
  explicit ScopedWriteFailure(int afterWrites)
      : ScopedHook(platform::WritesBeforeFailureForTesting, platform::FailOneWriteForTesting, afterWrites) {}
};

// No file grows past `bytes`. The limits do not nest (the OS layer keeps the
// one it found before the first), so the guard ends with no limit.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::int64_t bytes) { platform::LimitFileSizeForTesting(bytes); }
  ~ScopedFileSizeLimit() { platform::LimitFileSizeForTesting(-1); }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
};

// QueryAddressSpaceBytes answers `bytes` (0: the real address space).
class ScopedAddressSpace : ScopedHook<std::uint64_t> {
 public:
  explicit ScopedAddressSpace(std::uint64_t bytes)
      : ScopedHook(platform::AddressSpaceForTesting, platform::SetAddressSpaceForTesting, bytes) {}
};

}  // namespace korvane::testing
