// The process's place: its working directory, full paths, the program's own
// folder, the folder it writes into and its argument text.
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
// The program file's full path; empty when it cannot be had.
std::u16string QueryProgramPath();
// The folder of the program file itself, without a final separator except
// for a root; empty when it cannot be had.
std::u16string QueryProgramFolder();

// The user's Pictures folder (Win32: the known folder; POSIX: $HOME/Pictures);
// empty when it cannot be had.
std::u16string QueryPicturesFolder();
// The folder temporary files go to (Win32: %TEMP%; POSIX: $TMPDIR or /tmp).
std::u16string QueryTempFolder();

// Whether `folder` lies in a folder that an archive tool made below `temp`
// to run a program from inside an archive, which it deletes later: Explorer's
// "Temp1_photos.zip", WinRAR's "Rar$EXa…" or 7-Zip's "7zO…".
bool IsArchiveTemporaryFolder(std::u16string_view folder, std::u16string_view temp);

// Where the program keeps its batches and history file, decided at start.
enum class AppFolderPlace {
  kProgramFolder,    // the program file's own folder
  kReadOnlyProgram,  // the program file's folder takes no file: the fallback
  kArchiveCopy,      // a temporary copy run from inside an archive: the fallback
};
struct AppFolderChoice {
  std::u16string folder;         // where batches and the history file go
  std::u16string programFolder;  // the program file's folder
  AppFolderPlace place = AppFolderPlace::kProgramFolder;
};
// The program file's folder (never the working folder) when a file can be
// made and deleted there and it is no archive's temporary copy; otherwise
// `fallback` (made when missing). The fallback that cannot be made leaves the
// program folder in use, with its place saying why it was not wanted.
AppFolderChoice ChooseAppFolder(const std::u16string& fallback);
// Whether a file can be made and deleted in `folder`.
bool FolderTakesFiles(const std::u16string& folder);

// The arguments of an argument text (the command line after the program
// path) by the rules of CommandLineToArgvW: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, other backslashes stand as they are, and
// a third quote in a row inside a group is a literal one.
std::vector<std::u16string> SplitArgumentText(std::u16string_view text);

}  // namespace korvane::platform
