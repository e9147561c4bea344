// The parts of files and folders that are the same on every system.
#include "platform/files.h"

#include <atomic>

#include "platform/test_hooks.h"

namespace korvane::platform {
namespace {

std::atomic<int> writesBeforeFailure{-1};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool WriteMustFail() {
  int left = writesBeforeFailure.load();
  while (left >= 0 && !writesBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

void FailOneWriteForTesting(int afterWrites) { writesBeforeFailure.store(afterWrites); }

int WritesBeforeFailureForTesting() { return writesBeforeFailure.load(); }

bool MakeFolders(const std::u16string& folder) {
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && !IsSeparator(folder[i])) continue;
    const std::u16string part = folder.substr(0, i);
    if (part.back() == u':' || IsSeparator(part.back())) continue;  // a drive or a root
    // Another process may make it between the look and the creation.
    if (!QueryAttributes(part).exists && !CreateFolder(part) && !QueryAttributes(part).directory)
      return false;
  }
  return QueryAttributes(folder).directory;
}

}  // namespace korvane::platform
