// The history file is replaced whole, never changed in place: a write that
// cannot be done leaves the file as it was and says so, and a writer ended at
// any moment leaves the old file or the new one, never a cut one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "settings/number_text.h"
#include "support/files.h"
#include "support/platform_hooks.h"
#include "support/test_clock.h"
#include "support/utf16_text.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::Slashed;

std::vector<std::u16string> NamesIn(const ScratchFolder& scratch) {
  std::vector<std::u16string> names;
  for (const auto& e : fs::directory_iterator(fs::path(scratch.path())))
    names.push_back(e.path().filename().u16string());
  return names;
}

void SetReadOnly(const std::u16string& path, bool readOnly) {
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(fs::path(path), write, readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

// Each write finds the file read-only, a folder in its place, the disk full,
// or a write refused; both writers say so and leave no file behind.
TEST(HistoryReplace, AFileThatCannotBeWrittenStaysAsItWasAndTheWriterSaysSo) {
  const testing::ScopedTestClock clock;
  enum Fault { kReadOnly, kFolder, kFullDisk, kWriteRefused };
  for (Fault fault : {kReadOnly, kFolder, kFullDisk, kWriteRefused}) {
    ScratchFolder scratch;
    const std::u16string path = Slashed(HistoryFilePath(scratch.path()));
    ASSERT_TRUE(PrependHistoryEntry(scratch.path(), OutputSettings{}, 1, 1, false, std::u16string(u"C:\\a\\"),
                                    testing::kTestTime));
    if (fault == kFolder) {
      fs::remove(fs::path(path));
      fs::create_directory(fs::path(path));
    }
    if (fault == kReadOnly) SetReadOnly(path, true);
    // What is there: the file's bytes, or nothing for the folder.
    const auto contents = [&] { return fault == kFolder ? std::vector<std::uint8_t>() : testing::ReadBytes(path); };
    const std::vector<std::uint8_t> before = contents();
    const auto underFault = [&](auto write) {
      std::optional<testing::ScopedFileSizeLimit> full;
      std::optional<testing::ScopedWriteFailure> refused;
      if (fault == kFullDisk) full.emplace(static_cast<std::int64_t>(before.size() / 2));
      if (fault == kWriteRefused) refused.emplace(0);
      return write();
    };
    EXPECT_FALSE(underFault([&] {
      return PrependHistoryEntry(scratch.path(), OutputSettings{}, 2, 2, false, std::u16string(u"C:\\b\\"),
                                 testing::kTestTime);
    })) << "fault " << fault;
    EXPECT_FALSE(underFault([&] { return WriteViewLetter(scratch.path(), true); })) << "fault " << fault;
    EXPECT_EQ(contents(), before) << "fault " << fault;
    EXPECT_EQ(fs::is_directory(fs::path(path)), fault == kFolder) << "fault " << fault;
    EXPECT_EQ(NamesIn(scratch), std::vector<std::u16string>{kHistoryFileName}) << "fault " << fault;
    if (fault == kReadOnly) SetReadOnly(path, false);
  }
}

// The new files of writers ended half-way go with the next write, which
// holds the writers' turn; names that only look like them stay.
TEST(HistoryReplace, TheNextWriteRemovesTheNewFilesOfEndedWriters) {
  const testing::ScopedTestClock clock;
  ScratchFolder scratch;
  ASSERT_TRUE(WriteViewLetter(scratch.path(), false));
  const std::u16string base = kHistoryFileName;
  const std::vector<std::u16string> leftovers = {base + u".1a2b-3.tmp", base + u".ffffffff-ffffffff.tmp",
                                                 base + u".0-1.tmp"};
  const std::vector<std::u16string> others = {
      base + u".1a2b.tmp",   base + u".1A2B-4.tmp",     base + u".123456789-1.tmp", base + u".-1.tmp",
      base + u".1-.tmp",     base + u".1-1.tmp.jpg",    base + u".1-1-1.tmp",       u"x" + base + u".1-1.tmp",
      u"出力結果.txt.1-1.tmp", base + u".1-1.TMP"};
  for (const auto* names : {&leftovers, &others})
    for (const std::u16string& name : *names)
      ASSERT_TRUE(testing::WriteBytes(scratch.path() + u"/" + name, {'x'}));
  ASSERT_TRUE(PrependHistoryEntry(scratch.path(), OutputSettings{}, 3, 4, false, std::u16string(u"C:\\a\\"),
                                  testing::kTestTime));

  std::vector<std::u16string> expected = others;
  expected.push_back(kHistoryFileName);
  std::vector<std::u16string> names = NamesIn(scratch);
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  const std::u16string text = testing::ReadUtf16File(Slashed(HistoryFilePath(scratch.path())));
  EXPECT_EQ(text.find(u"\xFEFF" + HistoryEntryText(OutputSettings{}, 3, 4, false, std::u16string(u"C:\\a\\"),
                                                   testing::kTestTime)),
            0u);
  EXPECT_NE(text.find(WelcomeBlockText(testing::kTestTime)), std::u16string::npos);
}

// --- a writer ended at any moment -----------------------------------------------

constexpr char kWriterFolderVariable[] = "KORVANE_HISTORY_WRITER";

std::u16string Source(int n) { return u"C:\\w\\" + DecimalText(n) + u"\\"; }
std::u16string Entry(int n) {
  return HistoryEntryText(OutputSettings{}, n, n, false, Source(n), testing::kTestTime);
}

// The number of the newest entry of a log made here, or 0.
int NewestNumber(const std::u16string& text) {
  const std::size_t at = text.find(u"C:\\w\\");
  int n = 0;
  for (std::size_t i = at == std::u16string::npos ? text.size() : at + 5; i < text.size() && text[i] >= u'0' &&
                                                                          text[i] <= u'9'; ++i)
    n = n * 10 + (text[i] - u'0');
  return n;
}

// The mark, the entries from the newest down to 1, the welcome block and a
// letter: a whole log, as the writers leave it.
bool IsWholeLog(const std::u16string& text) {
  std::u16string expected(1, u'\xFEFF');
  for (int n = NewestNumber(text); n >= 1; --n) expected += Entry(n) + u"\r\n";
  expected += WelcomeBlockText(testing::kTestTime);
  return text.size() == expected.size() + 1 && text.compare(0, expected.size(), expected) == 0 &&
         text.back() >= u'A' && text.back() <= u'Z';
}

// This test program again, running only the writer below.
class WriterProcess {
 public:
  bool Start(const std::u16string& appFolder) {
#ifdef _WIN32
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(exe) + L"\" --gtest_filter=HistoryWriter.*";
    SetEnvironmentVariableW(L"KORVANE_HISTORY_WRITER", std::wstring(appFolder.begin(), appFolder.end()).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info_) != FALSE;
    SetEnvironmentVariableW(L"KORVANE_HISTORY_WRITER", nullptr);
#else
    char exe[4096] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return false;
    char filter[] = "--gtest_filter=HistoryWriter.*";
    char* argv[] = {exe, filter, nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::setenv(kWriterFolderVariable, Utf16ToUtf8(appFolder).c_str(), 1);
    started_ = ::posix_spawn(&pid_, exe, &quiet, nullptr, argv, environ) == 0;
    ::unsetenv(kWriterFolderVariable);
    posix_spawn_file_actions_destroy(&quiet);
#endif
    return started_;
  }
  // Ends it at once, wherever it is, and waits until it is gone.
  void Kill() {
    if (!started_) return;
#ifdef _WIN32
    TerminateProcess(info_.hProcess, 9);
    WaitForSingleObject(info_.hProcess, INFINITE);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
#else
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
#endif
    started_ = false;
  }
  ~WriterProcess() { Kill(); }

 private:
  bool started_ = false;
#ifdef _WIN32
  PROCESS_INFORMATION info_{};
#else
  pid_t pid_ = -1;
#endif
};

// The writer the test below starts and ends: entries numbered on from the
// newest, one after the other, until it is ended.
TEST(HistoryWriter, WritesEntriesUntilEnded) {
  const char* folder = std::getenv(kWriterFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "only as the writer of AWriterEndedAtAnyMomentLeavesTheOldFileOrTheNew";
  const std::u16string appFolder = Utf8ToUtf16(folder);
  for (int n = NewestNumber(testing::ReadUtf16File(Slashed(HistoryFilePath(appFolder)))) + 1;;)
    if (PrependHistoryEntry(appFolder, OutputSettings{}, n, n, false, Source(n), testing::kTestTime)) ++n;
}

TEST(HistoryReplace, AWriterEndedAtAnyMomentLeavesTheOldFileOrTheNew) {
  ScratchFolder scratch;
  const std::u16string path = Slashed(HistoryFilePath(scratch.path()));
  // A long log (about 1 MB), so that every write takes a while.
  std::u16string log(1, u'\xFEFF');
  for (int n = 2500; n >= 1; --n) log += Entry(n) + u"\r\n";
  log += WelcomeBlockText(testing::kTestTime) + u"B";
  const std::string bytes = Utf16LeBytes(log);
  ASSERT_TRUE(testing::WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));

  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    // Ended a random moment after its first write, by then at any point of
    // reading, writing, flushing or renaming. The size shows the write
    // without opening the file, which would stand in the rename's way.
    std::error_code ec;
    const auto sizeBefore = fs::file_size(fs::path(path), ec);
    WriterProcess writer;
    ASSERT_TRUE(writer.Start(scratch.path()));
    for (int waited = 0; waited < 60000 && fs::file_size(fs::path(path), ec) == sizeBefore; waited += 5)
      platform::SleepMilliseconds(5);
    const std::uint32_t delay = random() % 60;
    platform::SleepMilliseconds(delay);
    writer.Kill();
    const std::u16string after = testing::ReadUtf16File(path);
    ASSERT_TRUE(IsWholeLog(after)) << "round " << round << ", ended " << delay << " ms after a first write; "
                                   << after.size() << " units, newest entry " << NewestNumber(after);
  }
  // What the ended writers left beside it goes with the next write.
  ASSERT_TRUE(WriteViewLetter(scratch.path(), false));
  EXPECT_EQ(NamesIn(scratch), std::vector<std::u16string>{kHistoryFileName});
}

}  // namespace
}  // namespace korvane
