// Threads and the processors they run on.
#pragma once

#include <cstdint>
#include <functional>

namespace korvane::platform {

// The logical processors this process may run on (at least 1).
std::uint32_t LogicalProcessorCount();

// One thread running `body`. Move-only; the owner joins it (the destructor
// waits for a thread still running).
class Thread {
 public:
  Thread() = default;
  ~Thread() { Join(); }
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when the thread could not be started; nothing runs then.
  bool Start(std::function<void()> body);
  bool Joinable() const { return native_ != 0; }
  void Join();

 private:
  std::intptr_t native_ = 0;
};

}  // namespace korvane::platform
