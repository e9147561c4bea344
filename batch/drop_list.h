// The ordered list of paths of one batch, from a shell drop, from the
// program's argument text or from a list of paths, and the program folder
// the batch writes into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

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


// The arguments of an argument text (the command line after the program
// path) by the rules of CommandLineToArgvW: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, other backslashes stand as they are, and
// a third quote in a row inside a group is a literal one.
std::vector<std::u16string> SplitArgumentText(std::u16string_view text);

// The program folder. With an empty argument text: the working directory.
// Otherwise the folder of the program file itself, wherever the program was
// started from and however its path was written.
std::u16string QueryAppFolder(std::u16string_view commandArgs);


}  // namespace korvane
