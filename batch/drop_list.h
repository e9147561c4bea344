// The ordered list of paths of one batch: from a shell drop, from the
// program's argument text or from a list of paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// One entry of a batch, as it is converted and listed: a dropped file, a
// photo found in a dropped folder, or a dropped folder without any photo.
struct BatchEntry {
  std::u16string path;       // full path; empty when the drop's name could not be had
  // The name the report and the progress show: the file name, or for a
  // photo found in a folder its path from the dropped folder on
  // ("旅行2024\day1\IMG_0001.jpg").
  std::u16string shownName;
  // The folder below the batch's folder that takes the output: empty, or
  // the shown name's folder part without its final "\" ("旅行2024\day1").
  std::u16string subfolder;
  std::u16string dropped;  // the path as it was dropped: the entry itself or the folder it was found in
  bool folder = false;     // a dropped folder holding no photo, listed as one
};

// Folders deeper than this below a dropped folder are not entered.
constexpr int kMaxFolderDepth = 32;

// The entries of `list`: each dropped file as it stands, and in place of each
// dropped folder the photos (IsConvertibleName) in it and its subfolders,
// each folder's files before its subfolders, names in ListFolder's order.
// Other files in a dropped folder are left out, so that a folder of sidecar
// files adds no lines; a dropped folder without any photo stays one entry.
// Links and junctions inside a dropped folder are not followed. The walk
// stops early, keeping what it has, once `cancelled` says so.
std::vector<BatchEntry> ExpandDropList(const DropList& list, const std::function<bool()>& cancelled);

}  // namespace korvane
