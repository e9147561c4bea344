// The process's place: its working directory, full paths, the program's own
// folder and its argument text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The working directory, without a final separator except for a root.
std::u16string QueryCurrentDirectory();
// `path` made absolute against the working directory (unchanged when it
// already is, or when it cannot be done).
std::u16string FullPath(const std::u16string& path);
// `path` as this system writes paths for people (POSIX: "\" as "/").
std::u16string DisplayPath(const std::u16string& path);
// The folder of the program file itself, without a final separator except
// for a root; empty when it cannot be had.
std::u16string QueryProgramFolder();

// The folder the program writes into. With an empty argument text: the
// working directory. Otherwise the folder of the program file itself,
// wherever the program was started from and however its path was written.
std::u16string QueryAppFolder(std::u16string_view commandArgs);

// The arguments of an argument text (the command line after the program
// path) by the rules of CommandLineToArgvW: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, other backslashes stand as they are, and
// a third quote in a row inside a group is a literal one.
std::vector<std::u16string> SplitArgumentText(std::u16string_view text);

}  // namespace korvane::platform
