// The effects' vector forms allowed or not for one scope, so that a test can
// run the plain forms too: the table of kernels is refilled on the way in and
// again on the way out.
#pragma once

#include "effects/simd/kernels.h"
#include "support/scoped_hook.h"

namespace korvane::testing {

class ScopedVectorForms : ScopedHook<bool> {
 public:
  explicit ScopedVectorForms(bool allowed)
      : ScopedHook(simd::VectorFormsAllowed, simd::AllowVectorForms, allowed) {}
};

}  // namespace korvane::testing
