// The desktop shell and the user's attention: opening a folder, an error
// message, a beep, and the drop of files the shell hands over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::platform {

// A native window handle (HWND on Win32); 0 for none.
using WindowHandle = std::intptr_t;

// Asks the shell to open a folder or file ("open", shown normally). POSIX:
// xdg-open when a display exists, otherwise a line on stderr naming it.
bool OpenWithShell(WindowHandle owner, const std::u16string& path);
// A modal error message with caption "Error" (POSIX: a line on stderr).
void ShowErrorMessage(WindowHandle owner, const std::u16string& text);
// The information sound (POSIX: nothing).
void InformationBeep();

// A drop of files from the shell (an HDROP on Win32), handed back to the
// shell by Finish or the destructor. Move-only.
class ShellDrop {
 public:
  ShellDrop() = default;
  explicit ShellDrop(std::intptr_t native) : native_(native) {}
  ~ShellDrop() { Finish(); }
  ShellDrop(ShellDrop&& other) noexcept : native_(other.native_) { other.native_ = 0; }
  ShellDrop& operator=(ShellDrop&& other) noexcept {
    if (this != &other) {
      Finish();
      native_ = other.native_;
      other.native_ = 0;
    }
    return *this;
  }
  ShellDrop(const ShellDrop&) = delete;
  ShellDrop& operator=(const ShellDrop&) = delete;

  bool IsHeld() const { return native_ != 0; }
  std::uint32_t Count() const;
  // The full path of entry `index`; false when the shell refuses it.
  bool Name(std::uint32_t index, std::u16string* name) const;
  void Finish();

 private:
  std::intptr_t native_ = 0;
};

// A drop made by the program itself, as the shell would deliver it (Win32:
// a real HDROP block), for tests and for handing a path list to a batch.
// Empty paths are left out: a drop cannot carry them.
ShellDrop MakeShellDrop(const std::vector<std::u16string>& paths);

}  // namespace korvane::platform
