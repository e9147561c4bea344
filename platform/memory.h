// The address space the pictures share, and how freed memory is kept.
#pragma once

#include <cstdint>

namespace korvane::platform {

// The address space the process has for its own use. Win32: the total
// virtual size GlobalMemoryStatusEx reports (2 GiB for a 32-bit program, 4 GiB
// for a large-address-aware one on 64-bit Windows). POSIX: a stand-in for the
// 32-bit product on 32-bit Windows, 2 GiB.
std::uint64_t QueryAddressSpaceBytes();
// Replaces the answer of QueryAddressSpaceBytes (0: the real one again).
void SetAddressSpaceForTesting(std::uint64_t bytes);
// The answer set there (0: none).
std::uint64_t AddressSpaceForTesting();

// For a program that converts many pictures one after another (the
// command-line tool): freed memory stays with the process for the next
// picture instead of going back to the system, to be faulted in and zeroed
// again page by page. POSIX (glibc): large blocks come from the heap, which
// is never trimmed. Win32: nothing; the system heap hands large blocks back.
void KeepFreedMemory();

}  // namespace korvane::platform
