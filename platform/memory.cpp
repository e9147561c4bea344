// The address-space answer tests may set, the same on every system.
#include "platform/memory.h"

#include <atomic>

#include "platform/test_hooks.h"

namespace korvane::platform {
namespace {

std::atomic<std::uint64_t> addressSpaceForTesting{0};

}  // namespace

std::uint64_t QueryAddressSpaceBytes() {
  const std::uint64_t set = addressSpaceForTesting.load();
  return set != 0 ? set : OwnAddressSpaceBytes();
}

void SetAddressSpaceForTesting(std::uint64_t bytes) { addressSpaceForTesting.store(bytes); }

std::uint64_t AddressSpaceForTesting() { return addressSpaceForTesting.load(); }

}  // namespace korvane::platform
