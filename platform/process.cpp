// The parts of the process's place that are the same on every system: the
// program folder's choice and the argument text's split.
#include "platform/process.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/path.h"

namespace korvane::platform {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view head) {
  return text.size() >= head.size() && EqualsIgnoringAsciiCase(text.substr(0, head.size()), head);
}

// "Temp<digits>_<name>.zip": where Explorer puts what it runs from a zip.
bool IsExplorerZipFolderName(std::u16string_view name) {
  // Example: "Temp1_photos.zip" passes, with at least one digit after "Temp", then "_", at least
  // one name character and ".zip". "Temp_a.zip" and "Temp1_.zip" both fail.
  if (!StartsWithIgnoringCase(name, u"Temp")) return false;
  std::size_t i = 4;
  while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') ++i;
  if (i == 4 || i >= name.size() || name[i] != u'_') return false;
  return name.size() > i + 5 && EqualsIgnoringAsciiCase(name.substr(name.size() - 4), u".zip");
}

}  // namespace

bool IsArchiveTemporaryFolder(std::u16string_view folder, std::u16string_view temp) {
  while (!temp.empty() && IsSeparator(temp.back())) temp.remove_suffix(1);
  // With temp's trailing separators dropped, folder must start with temp (ASCII case aside), then
  // have a separator, then at least one more character.
  if (temp.empty() || folder.size() <= temp.size() + 1 || !EqualsIgnoringAsciiCase(folder.substr(0, temp.size()), temp) ||
      !IsSeparator(folder[temp.size()]))
    return false;
  // The first folder below the temporary one names the tool that made it.
  std::u16string_view below = folder.substr(temp.size() + 1);
  // find gives npos when a separator is absent, so min picks whichever separator comes first, or
  // keeps the whole rest. Example: "/tmp" and "/tmp/7zO12/app" give "7zO12".
  below = below.substr(0, std::min(below.find(u'\\'), below.find(u'/')));
  return IsExplorerZipFolderName(below) || StartsWithIgnoringCase(below, u"Rar$EX") ||
         StartsWithIgnoringCase(below, u"7zO");
}

bool FolderTakesFiles(const std::u16string& folder) {
  const std::u16string probe = JoinPath(folder, u"~korvane-write-test.tmp");
  if (!CreateForWriting(probe).IsOpen()) return false;
  // The probe must be both created and deleted, and the answer is whether the deletion succeeded.
  return DeleteFileAt(probe);
}

AppFolderChoice ChooseAppFolder(const std::u16string& fallback) {
  AppFolderChoice choice;
  choice.programFolder = QueryProgramFolder();
  choice.folder = choice.programFolder;
  // The archive check comes first, so a writable archive copy still goes to the fallback.
  if (IsArchiveTemporaryFolder(choice.programFolder, QueryTempFolder()))
    choice.place = AppFolderPlace::kArchiveCopy;
  else if (!FolderTakesFiles(choice.programFolder))
    choice.place = AppFolderPlace::kReadOnlyProgram;
  if (choice.place != AppFolderPlace::kProgramFolder && !fallback.empty() && MakeFolders(fallback))
    choice.folder = fallback;
  return choice;
}

std::vector<std::u16string> SplitArgumentText(std::u16string_view text) {
  std::vector<std::u16string> args;
  std::u16string arg;
  bool inArgument = false;
  int quotes = 0;  // odd: inside a quoted group
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    // Outside a group, a blank or tab ends the argument. inArgument lets a bare "" still yield an
    // empty argument.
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
    // Example: a, three backslashes and a quote keep one backslash (3/2 + 3%2 = 2 removed).
    // Because the count is odd, a literal quote is added, giving a\".
    if (backslashes % 2 == 1) {
      arg += u'"';
    } else {
      ++quotes;
    }
    backslashes = 0;
    ++i;
    for (; i < text.size() && text[i] == u'"'; ++i) {
      // Each following quote raises the count, and reaching 3 emits a literal quote and leaves the
      // group. Example: a"""b gives a"b.
      if (++quotes == 3) {
        arg += u'"';
        quotes = 0;
      }
    }
    // Two quotes mean the group opened and closed, so the count stays 0 or 1 between characters.
    if (quotes == 2) quotes = 0;
  }
  if (inArgument) args.push_back(std::move(arg));
  return args;
}

}  // namespace korvane::platform
