// Creates the real main window in-process, as the entry does, with the
// program folder (and the working directory) a scratch folder, and destroys
// it again afterwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "support/jpeg_fixtures.h"

namespace korvane::testing {

// A string of the program's string table.
std::wstring LoadText(UINT id);

// Writes the whole screen (the Wine desktop) as KORVANE_SHOTS_DIR/NAME.png,
// or dpiN-NAME.png on a screen of N dots per inch other than 96.
bool SaveScreenshot(const std::string& name);

// A drop handle as the shell makes it: DROPFILES, then the wide paths, each
// terminated, and one more terminator.
HDROP MakeDrop(const std::vector<std::u16string>& paths);

// The batch output folders ("YYYY_MM_DD_HHMM_SS") in `folder`.
std::vector<std::filesystem::path> OutputFolders(const std::u16string& folder);

class MainWindowTest : public ::testing::Test {
 public:
  // A batch with failures ends with its dialog open until it is closed;
  // unless a test clears this, the fixture closes it as a user would.
  static inline bool closeBatchEnds = true;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the window for the given argument text (the first batch runs
  // during creation when it names quoted paths).
  HWND Open(const std::wstring& args = L"");
  void Close();

  void Command(UINT id) { SendMessageW(window_, WM_COMMAND, id, 0); }
  void Key(WPARAM key) { SendMessageW(window_, WM_KEYDOWN, key, 0); }
  SIZE ClientSize() const;
  std::wstring Title() const;
  UINT MenuState(UINT id) const { return GetMenuState(GetMenu(window_), id, MF_BYCOMMAND); }
  // Runs the thread's messages until none is left.
  static void Pump();

  std::u16string folder() const { return scratch_.path(); }

  ScratchFolder scratch_;
  HWND window_ = nullptr;

 private:
  std::wstring oldDirectory_;
  UINT_PTR endCloser_ = 0;
};

}  // namespace korvane::testing
