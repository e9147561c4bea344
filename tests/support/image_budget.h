// The picture budget set for one scope (a small one reaches the
// out-of-memory paths), the one before it back afterwards.
#pragma once

#include <cstdint>

#include "image/image_rows.h"
#include "support/scoped_hook.h"

namespace korvane::testing {

class ScopedImageBudget : ScopedHook<std::uint64_t> {
 public:
  explicit ScopedImageBudget(std::uint64_t bytes) : ScopedHook(ImageBudget, SetImageBudget, bytes) {}
};

}  // namespace korvane::testing
