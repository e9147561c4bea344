// The preview's buffer allocations failing, as if memory were short, for one
// scope (the UI suite); the setting before it comes back afterwards.
#pragma once

#include "preview/preview_renderer.h"
#include "support/scoped_hook.h"

namespace korvane::testing {

class ScopedPreviewAllocationsFail : ScopedHook<bool> {
 public:
  explicit ScopedPreviewAllocationsFail(bool fail)
      : ScopedHook(PreviewAllocationsFail, SetPreviewAllocationsFail, fail) {}
};

}  // namespace korvane::testing
