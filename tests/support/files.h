// Files as the tests see them: whole files read and written, and a scratch
// folder of their own that goes with its contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

// `path` with "\" turned into "/": the helpers below take the build
// machine's own separators, the program's paths may have either.
std::u16string Slashed(std::u16string path);

std::vector<std::uint8_t> ReadBytes(const std::u16string& path);
bool WriteBytes(const std::u16string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::u16string& path);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::u16string& path() const { return path_; }
  std::u16string File(const std::u16string& name) const { return path_ + u"/" + name; }
  std::u16string MakeSubfolder(const std::u16string& name) const;

 private:
  std::u16string path_;
};

}  // namespace korvane::testing
