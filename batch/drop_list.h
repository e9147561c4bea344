// The ordered list of paths of one batch: from a shell drop, from the
// program's argument text or from a list of paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace korvane {

// Read-only once made; move-only, since a shell drop is handed back once.
class DropList {
 public:
  DropList() = default;
  DropList(DropList&&) = default;
  DropList& operator=(DropList&&) = default;
  DropList(const DropList&) = delete;
  DropList& operator=(const DropList&) = delete;

  static DropList FromShellDrop(platform::ShellDrop drop);
  // The program's arguments, split as Windows splits a command line: a
  // photo dropped on the program's icon arrives quoted only when its path
  // holds a blank.
  static DropList FromArgumentText(std::u16string_view text);
  // Paths as they are (the command-line tool's full paths), in their order.
  static DropList FromPaths(std::vector<std::u16string> paths);

  std::uint32_t Count() const;
  // The full path of entry `index`, or nothing when it cannot be had.
  std::optional<std::u16string> Name(std::uint32_t index) const;
  // Hands a shell drop back to the shell; nothing for a list of paths.
  void Release();

 private:
  platform::ShellDrop drop_;
  std::vector<std::u16string> paths_;
};

}  // namespace korvane
