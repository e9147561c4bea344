// The test hook that makes one file write fail, shared by both OS layers.
#pragma once

#include <cstdint>

namespace korvane::platform {

// True when the hook set by FailOneWriteForTesting says this write is the one
// to fail; counts the write otherwise.
bool WriteMustFail();

// The address space as the OS layer itself finds it; QueryAddressSpaceBytes
// answers with it unless a test has set its own.
std::uint64_t OwnAddressSpaceBytes();

}  // namespace korvane::platform
