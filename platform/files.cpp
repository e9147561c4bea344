// The parts of files and folders that are the same on every system.
#include "platform/files.h"

#include <algorithm>
#include <atomic>

#include "platform/name_case.h"
#include "platform/test_hooks.h"

namespace korvane::platform {
namespace {

// Counts the File::Write calls still allowed before one fails; any negative value means none
// fails.
std::atomic<int> writesBeforeFailure{-1};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

// Counts down only while the count is non-negative, and the write that finds 0 fails. After
// FailOneWriteForTesting(2), writes see 2 and 1 and succeed, the third sees 0 and fails, and the
// count then rests at -1.
bool WriteMustFail() {
  int left = writesBeforeFailure.load();
  while (left >= 0 && !writesBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

void FailOneWriteForTesting(int afterWrites) { writesBeforeFailure.store(afterWrites); }

int WritesBeforeFailureForTesting() { return writesBeforeFailure.load(); }

bool ListFolder(const std::u16string& folder, std::vector<FolderItem>* items) {
  items->clear();
  if (!ReadFolderItems(folder, items)) return false;
  // Each name's case key is paired with its index, so the items are moved only once, after
  // sorting.
  std::vector<std::pair<std::u16string, std::size_t>> keys;
  keys.reserve(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) keys.emplace_back(NameCaseKey((*items)[i].name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // Names that differ only in case get one fixed order from their exact units.
    return (*items)[a.second].name < (*items)[b.second].name;
  });
  std::vector<FolderItem> sorted;
  sorted.reserve(items->size());
  for (const auto& k : keys) sorted.push_back(std::move((*items)[k.second]));
  *items = std::move(sorted);
  return true;
}

bool MakeFolders(const std::u16string& folder) {
  // Each prefix that ends just before a separator, or at the end, is made in turn. For "C:\a\b"
  // that is "C:" (skipped), then "C:\a", then "C:\a\b".
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && !IsSeparator(folder[i])) continue;
    const std::u16string part = folder.substr(0, i);
    if (part.back() == u':' || IsSeparator(part.back())) continue;  // a drive or a root
    // Another process may make it between the look and the creation.
    if (!QueryAttributes(part).exists && !CreateFolder(part) && !QueryAttributes(part).directory)
      return false;
  }
  // Every prefix may have been skipped or already existed, so the result comes from what `folder`
  // is now.
  return QueryAttributes(folder).directory;
}

}  // namespace korvane::platform
