// The parts of the OS layer that are the same on every platform.
#include <atomic>

#include "platform/platform.h"
#include "platform/write_hook.h"

namespace korvane::platform {
namespace {

// -1 turns the hook off; a value n lets n more writes succeed before the next one fails.
std::atomic<int> writesBeforeFailure{-1};
std::atomic<std::uint64_t> addressSpaceForTesting{0};

}  // namespace

bool WriteMustFail() {
  int left = writesBeforeFailure.load();
  // A failed compare_exchange reloads left, so each concurrent writer takes its own count. The one
  // taking 0 leaves -1, so just that write fails. Example: 2 passes two writes and fails the
  // third.
  while (left >= 0 && !writesBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

void FailOneWriteForTesting(int afterWrites) { writesBeforeFailure.store(afterWrites); }

int WritesBeforeFailureForTesting() { return writesBeforeFailure.load(); }

std::uint64_t QueryAddressSpaceBytes() {
  const std::uint64_t set = addressSpaceForTesting.load();
  // 0 means no test value has been set.
  return set != 0 ? set : OwnAddressSpaceBytes();
}

void SetAddressSpaceForTesting(std::uint64_t bytes) { addressSpaceForTesting.store(bytes); }

std::uint64_t AddressSpaceForTesting() { return addressSpaceForTesting.load(); }

Thread::Thread(Thread&& other) noexcept : native_(other.native_) { other.native_ = 0; }

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The thread this object held is joined before it is replaced, so it is never dropped
    // unjoined.
    Join();
    native_ = other.native_;
    other.native_ = 0;
  }
  return *this;
}

}  // namespace korvane::platform
