/*
 * Gives the UI tests their main-window fixture and shared helpers. SetUp saves the working
 * directory, moves into the scratch folder, resets the app's settings and starts a timer that
 * closes the batch dialog's end view. Open then creates and shows the window, and TearDown closes
 * it and restores the directory. The free helpers build a file drop, find stamped output folders
 * and save the whole screen as a PNG.
 */
#include "ui/ui_fixture.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <vector>

#include "app/window_placement.h"
#include "batch/win32/processing_dialog.h"
#include "resource_ids.h"
#include "ui/png_file.h"
#include "win32/scoped_win.h"

namespace korvane::testing {

// Reads into a zeroed buffer of 100, so an id with no string gives an empty text and a longer
// string is cut to 99 characters.
std::wstring LoadText(UINT id) {
  wchar_t buffer[100] = {};
  LoadStringW(GetModuleHandleW(nullptr), id, buffer, 100);
  return buffer;
}

namespace {

// Fires every 50 ms for the whole test. A test that clears closeBatchEnds keeps the end view open
// so it can inspect it.
void CALLBACK CloseBatchEnd(HWND, UINT, UINT_PTR, DWORD) {
  if (MainWindowTest::closeBatchEnds && ProcessingDialogShowsEnd())
    PostMessageW(ProcessingDialogWindow(), WM_COMMAND, IDC_END_CLOSE, 0);
}

}  // namespace

void MainWindowTest::SetUp() {
  closeBatchEnds = true;
  endCloser_ = SetTimer(nullptr, 0, 50, CloseBatchEnd);
  wchar_t dir[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, dir);
  oldDirectory_ = dir;
  // The working directory moves to the scratch folder so that anything the window writes relative
  // to it lands there.
  SetCurrentDirectoryW(Wide(scratch_.path()).c_str());
  appState.hostInstance = GetModuleHandleW(nullptr);
  appState.appTitle = LoadText(IDS_APP_TITLE);
  appState.appClassName = LoadText(IDS_APP_CLASS);
  appState.currentSettings = OutputSettings{};
  SetOpenOutputFolders(false);
  // The static's initialiser runs once per process, so the common controls are set up and the
  // class is registered only once across all tests.
  static const bool registered = [] {
    const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);  // the Outline & Shadow dialog's trackbars
    return RegisterMainWindowClass();
  }();
  (void)registered;
}

void MainWindowTest::TearDown() {
  Close();
  KillTimer(nullptr, endCloser_);
  SetCurrentDirectoryW(oldDirectory_.c_str());
}

HWND MainWindowTest::Open(const std::wstring& args) {
  appState.commandArgs = args;
  appState.appFolder = Wide(scratch_.path());  // as the entry would choose for a program file there
  window_ = CreateMainWindow(SW_SHOW);
  // Runs the messages that creating and showing the window queued before the handle is returned.
  Pump();
  return window_;
}

void MainWindowTest::Close() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  // Waits after the window is destroyed, so no batch outlives the test into the next one's state.
  WaitForRunningBatch();
  // Eat the quit message the destruction posted, and anything else left.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  appState.mainWindow = nullptr;
}

SIZE MainWindowTest::ClientSize() const {
  RECT r{};
  GetClientRect(window_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

std::wstring MainWindowTest::Title() const {
  wchar_t text[200] = {};
  GetWindowTextW(window_, text, 200);
  return text;
}

void MainWindowTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A quit posted by a destroyed window is dropped here rather than ending anything. The loop
    // returns once the queue is empty.
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The block is a DROPFILES header followed by each path with its own terminator, then one more.
// GHND zeroes the memory, so the terminators need no writing. For example, "a" and "bc" take 1 + 2
// + 3 = 6 units.
HDROP MakeDrop(const std::vector<std::u16string>& paths) {
  std::size_t units = 1;
  for (const auto& p : paths) units += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), text);
    text += p.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

std::vector<std::filesystem::path> OutputFolders(const std::u16string& folder) {
  // The whole folder name must match digit groups of 4, 2, 2, 4 and 2 joined by underscores.
  static const std::regex stamp("\\d{4}_\\d{2}_\\d{2}_\\d{4}_\\d{2}");
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder)))
    if (e.is_directory() && std::regex_match(e.path().filename().string(), stamp)) out.push_back(e.path());
  return out;
}

bool SaveScreenshot(const std::string& name) {
  std::filesystem::create_directories(KORVANE_SHOTS_DIR);
  const WindowDC screen(nullptr);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const MemoryDC memory(screen.get());
  const UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  {
    const SelectionGuard selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), 0, 0, SRCCOPY);
  }
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = -h;  // top row first, as PNG wants it
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Each DIB row is padded to a multiple of 4 bytes, so a width of 1366 gives 4098 bytes, rounded
  // up to 4100.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * h);
  GetDIBits(memory.get(), bitmap.get(), 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);

  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = pixels[static_cast<std::size_t>(y) * stride + x * 3 + 2 - c];
  // A run at another scale keeps its shots beside those at 100 %.
  const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  // At 144 dots per inch the file is named "dpi144-" plus the name.
  const std::string scale = dpi == 96 ? "" : "dpi" + std::to_string(dpi) + "-";
  return WritePng(std::string(KORVANE_SHOTS_DIR) + "/" + scale + name + ".png", w, h, rgb);
}

}  // namespace korvane::testing
