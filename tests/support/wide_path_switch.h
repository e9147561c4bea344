// The effects' wide loops allowed or not for one scope, so that a test can
// run the baseline loops too; the setting before it comes back afterwards.
#pragma once

#include "effects/kernel_paths.h"

namespace korvane::testing {

class ScopedWidePath {
 public:
  explicit ScopedWidePath(bool allowed) : previous_(WidePathAllowed()) { WidePathAllowed() = allowed; }
  ~ScopedWidePath() { WidePathAllowed() = previous_; }
  ScopedWidePath(const ScopedWidePath&) = delete;
  ScopedWidePath& operator=(const ScopedWidePath&) = delete;

 private:
  bool previous_;
};

}  // namespace korvane::testing
