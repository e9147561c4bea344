// The moves of a thread owner, the same on every system.
#include "platform/threads.h"

namespace korvane::platform {

Thread::Thread(Thread&& other) noexcept : native_(other.native_) { other.native_ = 0; }

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Join();
    native_ = other.native_;
    other.native_ = 0;
  }
  return *this;
}

}  // namespace korvane::platform
