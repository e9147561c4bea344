// The parts of the process's place that are the same on every system: the
// program folder's choice and the argument text's split.
#include "platform/process.h"

namespace korvane::platform {

std::u16string QueryAppFolder(std::u16string_view commandArgs) {
  if (commandArgs.empty()) return QueryCurrentDirectory();
  return QueryProgramFolder();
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

}  // namespace korvane::platform
