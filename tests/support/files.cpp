/*
 * Implements the tests' file helpers on std::filesystem: whole-file reads and writes, existence
 * checks, and ScratchFolder. ScratchFolder creates a randomly named folder under the temporary
 * directory and removes it with its contents on destruction. On Windows the destructor first walks
 * the tree through a prefixed path, so that folders nested past MAX_PATH are removed too, then
 * lets remove_all take whatever is left.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvane::testing {
namespace fs = std::filesystem;

namespace {

fs::path AsPath(const std::u16string& p) { return fs::path(p); }

#ifdef _WIN32
// Removes a tree through "\\?\" paths, which the runtime's own remover does
// not take, so that trees deeper than MAX_PATH go too.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Skipping the self and parent entries keeps the recursion from climbing out of or looping
      // on the folder.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // The folder is removed last, once its files and subfolders are gone. Failures are not reported.
  RemoveDirectoryW(folder.c_str());
}
#endif

}  // namespace

std::u16string Slashed(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}

std::vector<std::uint8_t> ReadBytes(const std::u16string& path) {
  std::ifstream in(AsPath(path), std::ios::binary);
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::u16string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(AsPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write is the result, so a failed open or a failed write gives
  // false.
  return static_cast<bool>(out);
}

bool FileExists(const std::u16string& path) {
  std::error_code ec;
  // The error_code overload does not throw, and an error counts as absent.
  return fs::exists(AsPath(path), ec);
}

ScratchFolder::ScratchFolder() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  // Random names are drawn until create_directory makes a new folder. A name that already exists
  // returns false and the loop tries again.
  for (;;) {
    const fs::path p = base / ("korvane-test-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.u16string();
      return;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
#ifdef _WIN32
  // Tests make trees deeper than MAX_PATH inside.
  std::wstring whole(path_.begin(), path_.end());
  for (wchar_t& c : whole)
    if (c == L'/') c = L'\\';
  // Only drive-letter paths such as C:\... take the prefixed removal.
  if (whole.size() > 2 && whole[1] == L':') RemoveTree(L"\\\\?\\" + whole);
  fs::remove_all(AsPath(path_), ec);  // whatever is left
#else
  fs::remove_all(AsPath(path_), ec);
#endif
}

std::u16string ScratchFolder::MakeSubfolder(const std::u16string& name) const {
  const std::u16string p = File(name);
  std::error_code ec;
  // Missing intermediate folders are created too. Errors are ignored and the path is returned
  // regardless.
  fs::create_directories(AsPath(p), ec);
  return p;
}

}  // namespace korvane::testing
