// The real program started as its own process: a first batch from the
// command line, and the single-instance rule.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "resource_ids.h"
#include "support/jpeg_fixtures.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

const std::wstring kClass = L"Korvane\u30EA\u30B5\u30A4\u30BA\u7121\u6599\u5B8C\u5168\u7248";

struct Process {
  PROCESS_INFORMATION info{};
  bool ok = false;
  ~Process() {
    if (ok) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }
  DWORD Wait(DWORD ms) {
    if (WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
};

// Starts the program with exactly `commandLine`, in `directory`.
void Start(Process& p, std::wstring commandLine, const std::wstring& directory) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  p.ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &si,
                        &p.info) != FALSE;
}

// The texts of a window's static children (a message box's text among them).
BOOL CALLBACK AddStaticText(HWND child, LPARAM out) {
  wchar_t name[16] = {}, text[256] = {};
  GetClassNameW(child, name, 16);
  if (_wcsicmp(name, L"Static") == 0 && GetWindowTextW(child, text, 256) > 0)
    *reinterpret_cast<std::wstring*>(out) += std::wstring(text) + L"\n";
  return TRUE;
}

std::wstring StaticTexts(HWND window) {
  std::wstring all;
  EnumChildWindows(window, AddStaticText, reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND WaitForWindow(DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    if (HWND w = FindWindowW(kClass.c_str(), nullptr)) return w;
    Sleep(50);
  }
  return nullptr;
}

// The program's error message box, once it shows (or null).
HWND ErrorBox() { return FindWindowW(L"#32770", L"Error"); }
HWND WaitForErrorBox(DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    if (HWND box = ErrorBox()) return box;
    Sleep(50);
  }
  return nullptr;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = Wide(scratch_.path()) + L"\\KorvaneResize.exe";
    fs::copy_file(fs::path(KORVANE_APP_EXE), fs::path(exe_));
    FixtureOptions o;
    src_ = scratch_.MakeSubfolder(u"src dir");
    ASSERT_TRUE(WriteBytes(src_ + u"\\a.jpg", MakeJpeg(o)));
    ASSERT_TRUE(WriteBytes(src_ + u"\\b.jpg", MakeJpeg(o)));
  }
  int OutputFolderCount() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(scratch_.path())))
      if (e.is_directory() && e.path().filename().u16string().rfind(u"20", 0) == 0) ++n;
    return n;
  }
  // Waits for the history entry of a batch of `counts` ("3/3"), its last
  // step, and gives its output folder: the only one, or empty.
  fs::path BatchFolder(const char16_t* counts) {
    const std::u16string history = HistoryFilePath(scratch_.path());
    for (int i = 0; i < 200 && ReadUtf16File(history).find(counts) == std::u16string::npos; ++i) Sleep(50);
    fs::path out;
    for (const auto& e : fs::directory_iterator(fs::path(scratch_.path())))
      if (e.is_directory() && e.path().filename().u16string().rfind(u"20", 0) == 0) {
        if (!out.empty()) return {};
        out = e.path();
      }
    return out;
  }

  ScratchFolder scratch_;
  std::wstring exe_;
  std::u16string src_;
};

// Windows quotes a path only when it holds a blank: a photo dropped on the
// program's icon arrives bare. Started from elsewhere by a bare program path
// (as from a console), the program still writes beside itself.
TEST_F(ProgramTest, PathsOnTheCommandLineRunABatchBeforeTheWindowShows) {
  // Saved options: 1/8 and the compact view, from an earlier Save Options.
  OutputSettings saved;
  saved.scale = 3;
  saved.compactView = 1;
  ASSERT_TRUE(PrependHistoryEntry(scratch_.path(), saved, 0, 0, false, std::nullopt, platform::QueryLocalTime()));
  const std::u16string bare = scratch_.MakeSubfolder(u"bare") + u"\\c.jpg";
  ASSERT_TRUE(WriteBytes(bare, MakeJpeg(FixtureOptions{})));
  ScratchFolder elsewhere;

  std::wstring exe = exe_;
  if (exe.find(L' ') != std::wstring::npos) GTEST_SKIP() << "the scratch folder holds a blank";
  Process p;
  Start(p, exe + L" " + Wide(bare) + L" \"" + Wide(src_) + L"\\a.jpg\" \"" + Wide(src_) + L"\\b.jpg\"",
        Wide(elsewhere.path()));
  ASSERT_TRUE(p.ok);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  // The batch runs inside the window's creation.
  const fs::path out = BatchFolder(u"3/3");
  ASSERT_FALSE(out.empty());
  const DecodedJpeg d = DecodeJpeg(ReadBytes((out / "c.jpg").u16string()));
  EXPECT_EQ(d.width, 8);  // 64 x 48 at the saved 1/8
  EXPECT_TRUE(fs::exists(out / "a.jpg"));
  EXPECT_TRUE(fs::exists(out / "b.jpg"));
  EXPECT_TRUE(fs::is_empty(fs::path(elsewhere.path())));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 220);  // the saved compact view
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

// A long edge and a file-size limit saved by an earlier run are in force at
// the next start: its first batch (a photo on the command line) makes the
// file to them, and its report's settings line names them. (Under Wine
// another process's menu reads as every item marked: the marks of restored
// values are checked in process, among the sizes' dialog tests.)
TEST_F(ProgramTest, ASavedLongEdgeAndLimitHoldAtTheNextStart) {
  OutputSettings saved;
  saved.sizeMode = kSizeLongEdge;
  saved.longEdge = 1280;  // not the record's own 1600, so that the number must come back too
  saved.maxKb = 500;
  ASSERT_TRUE(PrependHistoryEntry(scratch_.path(), saved, 0, 0, false, std::nullopt, platform::QueryLocalTime()));
  const std::u16string history = ReadUtf16File(HistoryFilePath(scratch_.path()));
  ASSERT_NE(history.find(u"縮小率=長辺1280px"), std::u16string::npos);
  ASSERT_NE(history.find(u"クオリティ=500KB以下"), std::u16string::npos);
  FixtureOptions o;
  o.width = 2000;
  o.height = 1500;
  ASSERT_TRUE(WriteBytes(src_ + u"\\big.jpg", MakeJpeg(o)));

  Process p;
  Start(p, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\big.jpg\"", Wide(scratch_.path()));
  ASSERT_TRUE(p.ok);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  const fs::path out = BatchFolder(u"画像数 1/1");
  ASSERT_FALSE(out.empty());
  const std::vector<std::uint8_t> bytes = ReadBytes((out / "big.jpg").u16string());
  EXPECT_LE(bytes.size(), 500u * 1024u);
  const DecodedJpeg d = DecodeJpeg(bytes);
  EXPECT_EQ(d.width, 1280);
  EXPECT_EQ(d.height, 960);
  const std::u16string report = ReadUtf16File((out / u"出力結果.txt").u16string());
  EXPECT_NE(report.find(u"設定:縮小率=長辺1280px, "), std::u16string::npos) << Utf16ToUtf8(report);
  EXPECT_NE(report.find(u", クオリティ=500KB以下\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"2000 x 1500 -> 1280 x 960 (quality "), std::u16string::npos);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

// A HEIC dropped on the program's icon converts before the window shows,
// into a .jpg of its stem.
TEST_F(ProgramTest, AHeicOnTheCommandLineGivesAJpeg) {
  const std::string fixtures = KORVANE_HEIF_FIXTURES_DIR;
  ASSERT_TRUE(WriteBytes(src_ + u"\\IMG_0001.HEIC", ReadBytes(Utf8ToUtf16(fixtures + "/plain.heic"))));
  Process p;
  Start(p, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\IMG_0001.HEIC\"", Wide(scratch_.path()));
  ASSERT_TRUE(p.ok);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 200 && ReadUtf16File(HistoryFilePath(scratch_.path())).find(u"1/1") == std::u16string::npos; ++i)
    Sleep(50);
  ASSERT_EQ(OutputFolderCount(), 1);
  for (const auto& e : fs::directory_iterator(fs::path(scratch_.path())))
    if (e.is_directory() && e.path().filename().u16string().rfind(u"20", 0) == 0)
      EXPECT_TRUE(fs::exists(e.path() / "IMG_0001.jpg"));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

// Only a folder that really cannot be made is refused: here every name the
// batch's wait for a free second could give (two minutes of them) is taken by
// a file. The first batch says so, the history is left alone, and the program
// runs on and ends normally.
TEST_F(ProgramTest, AnOutputFolderThatCannotBeMadeFailsTheBatchWithAMessageOnly) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME start;
  SystemTimeToFileTime(&now, &start);
  for (int s = 0; s < 135; ++s) {
    ULARGE_INTEGER t;
    t.LowPart = start.dwLowDateTime;
    t.HighPart = start.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(s) * 10000000ull;
    const FILETIME ft = {t.LowPart, t.HighPart};
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    wchar_t name[32];
    swprintf(name, 32, L"\\%04d_%02d_%02d_%02d%02d_%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    ASSERT_TRUE(WriteBytes(scratch_.path() + std::u16string(name, name + wcslen(name)), {'x'}));
  }
  Process p;
  Start(p, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\a.jpg\"", Wide(scratch_.path()));
  ASSERT_TRUE(p.ok);
  HWND box = WaitForErrorBox(150000);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(StaticTexts(box).find(L"Fail to create a new folder."), std::wstring::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(OutputFolderCount(), 0);
  const std::u16string history = ReadUtf16File(HistoryFilePath(scratch_.path()));
  EXPECT_EQ(history.find(u"画像数"), std::u16string::npos);  // no entry
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

// A history file that cannot be written (here a read-only one): one message
// names it, at the start, though the first batch's entry and a Save Options
// then fail too; the program runs on and leaves the file as it was.
TEST_F(ProgramTest, AHistoryFileThatCannotBeWrittenIsSaidOncePerRun) {
  const std::u16string history = HistoryFilePath(scratch_.path());
  ASSERT_TRUE(
      PrependHistoryEntry(scratch_.path(), OutputSettings{}, 0, 0, false, std::nullopt, platform::QueryLocalTime()));
  ASSERT_TRUE(SetFileAttributesW(Wide(history).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::vector<std::uint8_t> before = ReadBytes(history);
  Process p;
  Start(p, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\a.jpg\"", Wide(scratch_.path()));
  ASSERT_TRUE(p.ok);
  HWND box = WaitForErrorBox(30000);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(StaticTexts(box).find(Wide(history)), std::wstring::npos) << StaticTexts(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 600 && IsWindow(box); ++i) Sleep(20);
  // The first batch runs inside the window's creation, after the message
  // (the window shows already), its entry refused like the start's letter.
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 600 && !IsWindowVisible(window) && ErrorBox() == nullptr; ++i) Sleep(50);
  // The window shows before its batch makes the folder.
  for (int i = 0; i < 200 && OutputFolderCount() == 0 && ErrorBox() == nullptr; ++i) Sleep(50);
  EXPECT_EQ(ErrorBox(), nullptr);
  EXPECT_EQ(OutputFolderCount(), 1);
  PostMessageW(window, WM_COMMAND, IDM_SAVE_OPTIONS, 0);
  Sleep(1500);  // a refused write retries for a moment
  EXPECT_EQ(ErrorBox(), nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
  EXPECT_EQ(ReadBytes(history), before);
  SetFileAttributesW(Wide(history).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A dialog of the started program (a message box), once it shows (or null).
HWND WaitForProgramDialog(const Process& p, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    for (HWND w = FindWindowW(L"#32770", nullptr); w != nullptr; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == p.info.dwProcessId && IsWindowVisible(w)) return w;  // its texts are set by then
    }
    Sleep(50);
  }
  return nullptr;
}

// Started from a shortcut whose working folder is elsewhere, without
// arguments: the history file (its view letter, written at start) goes
// beside the program, nothing into the working folder.
TEST_F(ProgramTest, TheWorkingFolderDoesNotMatter) {
  ScratchFolder elsewhere;
  Process p;
  Start(p, L"\"" + exe_ + L"\"", Wide(elsewhere.path()));
  ASSERT_TRUE(p.ok);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WaitForProgramDialog(p, 500), nullptr);  // nothing to say
  for (int i = 0; i < 100 && !fs::exists(fs::path(HistoryFilePath(scratch_.path()))); ++i) Sleep(50);
  EXPECT_TRUE(fs::exists(fs::path(HistoryFilePath(scratch_.path()))));
  EXPECT_TRUE(fs::is_empty(fs::path(elsewhere.path())));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

// A program folder that takes no file (here a folder holds the name the
// probe would write), or a copy run from inside a zip: the start says so,
// naming the folder, and the first batch and the history file go to
// Pictures' "Korvaneリサイズ" instead.
TEST_F(ProgramTest, AProgramFolderThatTakesNoFileGivesWayToPictures) {
  wchar_t pictures[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, pictures)));
  const std::u16string fallback = U16(std::wstring(pictures)) + u"\\Korvaneリサイズ";
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  wchar_t longTemp[MAX_PATH + 1] = {};
  if (GetLongPathNameW(temp, longTemp, MAX_PATH + 1) == 0) wcscpy(longTemp, temp);
  const fs::path zipCopy = fs::path(longTemp) / L"Temp1_KorvaneResize-test.zip";
  fs::remove_all(zipCopy);
  fs::create_directories(zipCopy / L"KorvaneResize");
  fs::copy_file(fs::path(KORVANE_APP_EXE), zipCopy / L"KorvaneResize" / L"KorvaneResize.exe");
  fs::create_directory(fs::path(scratch_.path()) / L"~korvane-write-test.tmp");

  struct Case {
    std::wstring exe;
    const wchar_t* says;
  };
  const Case cases[] = {{exe_, L"書き込めません"},
                        {(zipCopy / L"KorvaneResize" / L"KorvaneResize.exe").wstring(), L"展開"}};
  for (const Case& c : cases) {
    fs::remove_all(fs::path(fallback));
    Process p;
    Start(p, L"\"" + c.exe + L"\" \"" + Wide(src_) + L"\\a.jpg\"", Wide(scratch_.path()));
    ASSERT_TRUE(p.ok);
    HWND box = WaitForProgramDialog(p, 20000);
    ASSERT_NE(box, nullptr);
    const std::wstring text = StaticTexts(box);
    EXPECT_NE(text.find(c.says), std::wstring::npos) << Utf16ToUtf8(U16(text));
    EXPECT_NE(text.find(fs::path(c.exe).parent_path().wstring()), std::wstring::npos);
    EXPECT_NE(text.find(Wide(fallback)), std::wstring::npos);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND window = WaitForWindow(20000);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 200 && ReadUtf16File(HistoryFilePath(fallback)).find(u"1/1") == std::u16string::npos; ++i)
      Sleep(50);
    EXPECT_NE(ReadUtf16File(HistoryFilePath(fallback)).find(u"画像数 1/1"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(fs::path(HistoryFilePath(scratch_.path()))));
    EXPECT_FALSE(fs::exists(zipCopy / L"KorvaneResize" / L"履歴.txt"));
    EXPECT_EQ(OutputFolderCount(), 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(20000), 0u);
  }
  fs::remove_all(fs::path(fallback));
  fs::remove_all(zipCopy);
}

// A copy started while the first is only finishing (its window gone, the
// mutex still held) waits for it and then runs its own batch.
TEST_F(ProgramTest, ASecondCopyWaitsForAFirstCopyWithoutAWindow) {
  HANDLE held = CreateMutexW(nullptr, TRUE, L"Zorvik loves his family.");
  ASSERT_NE(held, nullptr);
  Process p;
  Start(p, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\a.jpg\"", Wide(scratch_.path()));
  ASSERT_TRUE(p.ok);
  Sleep(1500);
  EXPECT_EQ(p.Wait(0), static_cast<DWORD>(STILL_ACTIVE));  // waiting, not gone
  ReleaseMutex(held);
  CloseHandle(held);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 200 && ReadUtf16File(HistoryFilePath(scratch_.path())).find(u"1/1") == std::u16string::npos; ++i)
    Sleep(50);
  EXPECT_EQ(OutputFolderCount(), 1);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.Wait(20000), 0u);
}

TEST_F(ProgramTest, ASecondCopyBringsTheFirstForwardAndEnds) {
  Process first;
  Start(first, L"\"" + exe_ + L"\"", Wide(scratch_.path()));
  ASSERT_TRUE(first.ok);
  HWND window = WaitForWindow(20000);
  ASSERT_NE(window, nullptr);

  Process second;
  Start(second, L"\"" + exe_ + L"\" \"" + Wide(src_) + L"\\a.jpg\"", Wide(scratch_.path()));
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.Wait(20000), 0u);
  EXPECT_EQ(OutputFolderCount(), 0);  // the second copy's files are not converted
  EXPECT_EQ(first.Wait(0), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(GetForegroundWindow(), window);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(20000), 0u);
}

}  // namespace
}  // namespace korvane::testing
