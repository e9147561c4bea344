#include "batch/drop_list.h"

#include "platform/path.h"

namespace korvane {

DropList DropList::FromShellDrop(platform::ShellDrop drop) {
  DropList list;
  list.drop_ = std::move(drop);
  return list;
}

DropList DropList::FromArgumentText(std::u16string_view text) { return FromPaths(SplitArgumentText(text)); }

DropList DropList::FromPaths(std::vector<std::u16string> paths) {
  DropList list;
  list.paths_ = std::move(paths);
  return list;
}

std::vector<std::u16string> SplitArgumentText(std::u16string_view text) {
  std::vector<std::u16string> args;
  std::u16string arg;
  bool inArgument = false;
  int quotes = 0;  // odd: inside a quoted group
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if ((c == u' ' || c == u'\t') && quotes % 2 == 0) {
      if (inArgument) args.push_back(std::move(arg));
      arg.clear();
      inArgument = false;
      quotes = 0;
      backslashes = 0;
      ++i;
      continue;
    }
    inArgument = true;
    if (c == u'\\') {
      arg += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c != u'"') {
      arg += c;
      backslashes = 0;
      ++i;
      continue;
    }
    // A quote: the backslashes before it are halved.
    arg.resize(arg.size() - backslashes / 2 - backslashes % 2);
    if (backslashes % 2 == 1) {
      arg += u'"';
    } else {
      ++quotes;
    }
    backslashes = 0;
    ++i;
    for (; i < text.size() && text[i] == u'"'; ++i) {
      if (++quotes == 3) {
        arg += u'"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  if (inArgument) args.push_back(std::move(arg));
  return args;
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

std::u16string QueryAppFolder(std::u16string_view commandArgs) {
  if (commandArgs.empty()) return platform::QueryCurrentDirectory();
  return platform::QueryProgramFolder();
}

}  // namespace korvane
