// A test hook set for one scope: the value goes in on construction and the
// one it replaced comes back on destruction, so that an assertion that
// returns early never leaves the hook set for the next test.
#pragma once

namespace korvane::testing {

template <typename T>
class ScopedHook {
 public:
  ScopedHook(T (*get)(), void (*set)(T), T value) : set_(set), previous_(get()) { set(value); }
  ~ScopedHook() { set_(previous_); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  void (*set_)(T);
  T previous_;
};

}  // namespace korvane::testing
