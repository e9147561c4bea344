// Makes one allocation by operator new fail, for tests of the paths that
// must turn a lack of memory into a result rather than an exception.
#pragma once

namespace korvane::testing {

// The allocation after `after` more that succeed, on this thread, throws
// std::bad_alloc; negative: none does. Returns whether the armed failure
// was used since the last call.
bool FailOneAllocation(long after);

}  // namespace korvane::testing
