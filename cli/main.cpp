// korvane-resize: converts JPEG files as one batch (see --help).
#include <string>
#include <vector>

#include "cli/run.h"
#include "platform/memory.h"
#include "platform/text.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  korvane::platform::KeepFreedMemory();
  return korvane::cli::RunCommandLine(args);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  // Names are bytes: one that is not UTF-8 still names its file.
  for (int i = 1; i < argc; ++i) args.push_back(korvane::NameBytesToUtf16(argv[i]));
  korvane::platform::KeepFreedMemory();
  return korvane::cli::RunCommandLine(args);
}
#endif
