// This test program's own operator new: plain malloc, with one failure on
// request (see allocation_failures.h).
#include "support/allocation_failures.h"

#include <cstdlib>
#include <new>

namespace {

// This is the per-thread count of allocations that may still succeed before the armed failure, or
// -1 when no failure is armed.
thread_local long allocationsLeft = -1;
// Set when the armed failure fires. FailOneAllocation reports it and clears it.
thread_local bool failed = false;

}  // namespace

namespace korvane::testing {

bool FailOneAllocation(long after) {
  // The flag is read before rearming, so the result describes the previous arming, not this one.
  const bool used = failed;
  failed = false;
  allocationsLeft = after;
  return used;
}

}  // namespace korvane::testing

void* operator new(std::size_t size) {
  // The failure fires when the countdown reaches 0. The post-decrement then leaves -1, so each
  // arming fails exactly one allocation.
  if (allocationsLeft >= 0 && allocationsLeft-- == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  // A zero-byte request asks malloc for one byte, so that a non-null pointer comes back.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// The array and nothrow forms route through this single-object new, so they share the countdown.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Every delete form releases with free, to match the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
