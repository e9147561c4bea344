// Where the test hooks of the OS layer meet: the portable part keeps what the
// tests set, each system's part asks it or answers it.
#pragma once

#include <cstdint>

namespace korvane::platform {

// True when the hook set by FailOneWriteForTesting says this write is the one
// to fail; counts the write otherwise.
bool WriteMustFail();

// The address space as the system's part finds it; QueryAddressSpaceBytes
// answers with it unless a test has set its own.
std::uint64_t OwnAddressSpaceBytes();

}  // namespace korvane::platform
