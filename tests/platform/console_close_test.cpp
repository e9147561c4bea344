#ifdef _WIN32
// A console closing under the Windows tool: the files under way finish before
// the process ends, and when they would outlast the system's grace their
// working files go first. Wine cannot close a console under a program, so the
// tests hand the event to the handler themselves.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/text.h"
#include "platform/win32/console_control.h"
#include "platform/working_files.h"
#include "support/files.h"

namespace korvane::platform {
namespace {

using testing::ScratchFolder;
using Clock = std::chrono::steady_clock;

constexpr char kChildVariable[] = "KORVANE_CONSOLE_CLOSE_WORKING_FILE";

std::atomic<int> stops{0};
void CountStop() { ++stops; }

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The batch asked to stop is given the time to end: the close returns once
// the work has ended, and no file of it is removed.
TEST(ConsoleClose, WaitsForTheFilesUnderWay) {
  ScratchFolder folder;
  const std::u16string working = folder.File(u"~1.part");
  WorkingFileMark mark;
  File file = CreateWorkingFile(working, &mark);
  ASSERT_TRUE(file.IsOpen());
  stops = 0;
  OnFirstInterrupt(CountStop, "");
  std::thread work([&] {
    Sleep(300);
    file.Close();
    mark.End();
    InterruptibleWorkEnded();
  });
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(HandleConsoleControl(CTRL_CLOSE_EVENT));
  const long long waited = MillisecondsSince(start);
  work.join();
  EXPECT_GE(waited, 250);
  EXPECT_LT(waited, 3000);
  EXPECT_EQ(stops.load(), 1);
  EXPECT_TRUE(testing::FileExists(working));
}

// Run only as the child of the test below: a conversion that never ends while
// its console closes.
TEST(ConsoleCloseChild, WorkThatOutlastsTheGrace) {
  const char* path = std::getenv(kChildVariable);
  if (path == nullptr) GTEST_SKIP() << "only as the child of ConsoleClose.WorkingFilesGoWhenTheWorkOutlastsTheGrace";
  WorkingFileMark mark;
  File file = CreateWorkingFile(Utf8ToUtf16(path), &mark);
  ASSERT_TRUE(file.IsOpen());
  OnFirstInterrupt(CountStop, "");
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(HandleConsoleControl(CTRL_CLOSE_EVENT));
  EXPECT_GE(MillisecondsSince(start), 3500);  // most of the system's 5 s
  EXPECT_EQ(stops.load(), 1);
  // The system would end the process now, its handles closing with it.
}

// The working file is gone once the process that the close was to end has
// ended, although the work never finished.
TEST(ConsoleClose, WorkingFilesGoWhenTheWorkOutlastsTheGrace) {
  ScratchFolder folder;
  const std::u16string working = folder.File(u"~1.part");
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --gtest_filter=ConsoleCloseChild.*";
  SetEnvironmentVariableA(kChildVariable, Utf16ToUtf8(working).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                      &child) != FALSE;
  SetEnvironmentVariableA(kChildVariable, nullptr);
  ASSERT_TRUE(started);
  const DWORD waited = WaitForSingleObject(child.hProcess, 30000);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(status, 0u) << "the child's own checks failed";
  // Wine's server closes an ended process's handles a moment later.
  for (int i = 0; i < 100 && testing::FileExists(working); ++i) Sleep(100);
  EXPECT_FALSE(testing::FileExists(working));
}

}  // namespace
}  // namespace korvane::platform
#endif
