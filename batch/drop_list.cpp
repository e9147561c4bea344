/*
 * Builds a batch's ordered list of dropped paths from a shell drop or from a list of paths, then
 * expands it into batch entries. Count and Name read the shell drop while one is held, and the
 * path list otherwise. ExpandDropList asks Name for each index in turn. It makes one entry for
 * each dropped file and walks each dropped folder recursively for its photos.
 */
#include "batch/drop_list.h"

#include <algorithm>

#include "pipeline/converter.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/process.h"

namespace korvane {

DropList DropList::FromShellDrop(platform::ShellDrop drop) {
  DropList list;
  list.drop_ = std::move(drop);
  return list;
}

DropList DropList::FromArgumentText(std::u16string_view text) { return FromPaths(platform::SplitArgumentText(text)); }

DropList DropList::FromPaths(std::vector<std::u16string> paths) {
  DropList list;
  list.paths_ = std::move(paths);
  return list;
}

std::uint32_t DropList::Count() const {
  return drop_.IsHeld() ? drop_.Count() : static_cast<std::uint32_t>(paths_.size());
}

std::optional<std::u16string> DropList::Name(std::uint32_t index) const {
  if (drop_.IsHeld()) {
    std::u16string name;
    // A name the shell cannot give comes back as nothing, and ExpandDropList keeps it as one empty
    // entry.
    if (!drop_.Name(index, &name)) return std::nullopt;
    return name;
  }
  if (index >= paths_.size()) return std::nullopt;
  return paths_[index];
}

void DropList::Release() { drop_.Finish(); }

namespace {

// Adds the photos of `folder` (shown as `shown`) and of its subfolders.
void AddPhotosOf(const std::u16string& dropped, const std::u16string& folder, const std::u16string& shown, int depth,
                 const std::function<bool()>& cancelled, std::vector<BatchEntry>* entries) {
  std::vector<platform::FolderItem> items;
  // Cancellation is checked once per folder, before listing it, and a folder that cannot be listed
  // adds nothing, not even its subfolders.
  if (cancelled() || !platform::ListFolder(folder, &items)) return;
  for (const platform::FolderItem& item : items) {
    if (item.directory || !IsConvertibleName(item.name)) continue;
    // Example: a dropped folder shown as "旅行" with a photo in day1 gives the shown name
    // "旅行\day1\x.jpg" and the subfolder "旅行\day1".
    entries->push_back(BatchEntry{JoinPath(folder, item.name), JoinPath(shown, item.name), shown, dropped, false});
  }
  // Depth 0 is the dropped folder itself, so subfolders are entered down to kMaxFolderDepth levels
  // below it.
  if (depth >= kMaxFolderDepth) return;
  for (const platform::FolderItem& item : items)
    if (item.directory)
      AddPhotosOf(dropped, JoinPath(folder, item.name), JoinPath(shown, item.name), depth + 1, cancelled, entries);
}

}  // namespace

std::vector<BatchEntry> ExpandDropList(const DropList& list, const std::function<bool()>& cancelled) {
  std::vector<BatchEntry> entries;
  const std::uint32_t count = list.Count();
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::optional<std::u16string> name = list.Name(index);
    if (!name) {
      entries.push_back(BatchEntry{});
      continue;
    }
    if (!platform::QueryAttributes(*name).directory) {
      entries.push_back(BatchEntry{*name, std::u16string(FileNamePart(*name)), std::u16string(), *name, false});
      continue;
    }
    // A drive dropped whole ("D:\") is shown, and its outputs go, as "D".
    std::u16string_view trimmed = *name;
    while (trimmed.size() > 1 && FileNameOffset(trimmed) == trimmed.size()) trimmed.remove_suffix(1);
    std::u16string fileName(FileNamePart(trimmed));
    // Colons are removed only when trailing separators were trimmed, so an ordinary folder's name
    // is kept as it stands.
    if (trimmed.size() != name->size()) fileName.erase(std::remove(fileName.begin(), fileName.end(), u':'), fileName.end());
    const std::size_t before = entries.size();
    AddPhotosOf(*name, *name, fileName, 0, cancelled, &entries);
    // When no photo was found, which also happens when a cancel stopped the walk before the first
    // listing, the folder itself becomes one entry marked as a folder.
    if (entries.size() == before) entries.push_back(BatchEntry{*name, fileName, std::u16string(), *name, true});
  }
  return entries;
}

}  // namespace korvane
