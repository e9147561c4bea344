#include "batch/drop_list.h"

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
    if (!drop_.Name(index, &name)) return std::nullopt;
    return name;
  }
  if (index >= paths_.size()) return std::nullopt;
  return paths_[index];
}

void DropList::Release() { drop_.Finish(); }

}  // namespace korvane
