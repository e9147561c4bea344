// The built korvane-resize as a child process: what happens to a batch when
// its terminal goes, it is told to end or its reader stops reading, and file
// names that are bytes rather than text. POSIX only: the Windows build has
// neither these signals nor names outside UTF-16.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "history/history_file.h"
#include "platform/text.h"
#include "settings/number_text.h"
#include "support/jpeg_fixtures.h"

extern char** environ;

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// An open descriptor, closed when the owner goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The tool started with `args` (bytes, as a shell passes them), its stdout
// and stderr on pipes of their own. The owner waits for it.
class Tool {
 public:
  explicit Tool(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    // The signals as a shell leaves them, whatever this process does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = {const_cast<char*>(KORVANE_CLI_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, KORVANE_CLI_TOOL, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    stdout_ = Fd(out[0]);
    stderr_ = Fd(err[0]);
  }
  ~Tool() { Wait(); }
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The next line of stderr, without its "\n"; empty at its end.
  std::string ErrLine() {
    std::string line;
    char c;
    while (::read(stderr_.get(), &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The reader of stderr goes away.
  void CloseErr() { stderr_.Close(); }
  std::string RestOfErr() { return ReadAll(stderr_); }
  std::string RestOfOut() { return ReadAll(stdout_); }
  // The exit status; -1 when the tool ended otherwise (by a signal).
  int Wait() {
    if (pid_ > 0) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      pid_ = 0;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // The signal that ended the tool, once waited for; 0 when it exited.
  int EndingSignal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

 private:
  static std::string ReadAll(const Fd& fd) {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }

  pid_t pid_ = -1;
  int status_ = 0;
  Fd stdout_, stderr_;
};

std::string Bytes(const std::u16string& path) { return Utf16ToUtf8(path); }

// The one batch folder of a program folder, and the names in it.
fs::path BatchFolder(const ScratchFolder& program) {
  for (const auto& e : fs::directory_iterator(Bytes(program.path())))
    if (e.is_directory()) return e.path();
  return fs::path();
}
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().native());
  return names;
}

std::size_t Count(const std::u16string& text, const std::u16string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::u16string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// SIGTERM and SIGHUP mid-batch stop it as Ctrl+C does; a reader of stderr
// that goes away (`2>&1 | head -2`) leaves it to finish. Either way the
// report and the history entry are whole and no working file is left.
TEST(ToolProcess, SignalsMidBatchLeaveAWholeReportAndHistory) {
  ScratchFolder sources;
  std::vector<std::string> files;
  for (const std::u16string& path : testing::WriteJpegCopies(sources, 16, 1600, 1200)) files.push_back(Bytes(path));
  ASSERT_EQ(files.size(), 16u);
  const std::u16string cancelLine = u"---------- 処理が中断されました -----------\r\n";
  struct Case {
    const char* name;
    int signal;  // 0: stderr's reader goes away instead
  };
  for (const Case& c : {Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}, Case{"closed pipe", 0}}) {
    SCOPED_TRACE(c.name);
    ScratchFolder program;
    std::vector<std::string> args = {"--folder", Bytes(program.path()), "--no-open", "--jobs", "1"};
    args.insert(args.end(), files.begin(), files.end());
    Tool tool(args);
    ASSERT_TRUE(tool.Started());
    EXPECT_EQ(tool.ErrLine().rfind("Options: ", 0), 0u);
    EXPECT_EQ(tool.ErrLine().rfind("[1/16] 00.jpg: 1600 x 1200 -> 800 x 600", 0), 0u);
    if (c.signal != 0) tool.Signal(c.signal);
    else tool.CloseErr();
    const std::string summary = tool.RestOfOut();
    const int status = tool.Wait();

    const fs::path folder = BatchFolder(program);
    ASSERT_FALSE(folder.empty());
    const std::set<std::string> names = NamesIn(folder);
    for (const std::string& n : names) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
    const std::u16string report = testing::ReadUtf16File((folder / "出力結果.txt").u16string());
    const std::size_t blocks = Count(report, u".jpg\r\n\t1600 x 1200 -> 800 x 600\r\n\r\n");
    EXPECT_EQ(names.size(), blocks + 1);  // every output listed, and the report
    const std::u16string history = testing::ReadUtf16File(testing::Slashed(HistoryFilePath(program.path())));
    EXPECT_NE(history.find(u"画像数 " + DecimalText(static_cast<long long>(blocks)) + u"/16\r\n"),
              std::u16string::npos);
    if (c.signal != 0) {
      EXPECT_EQ(status, 1) << summary;
      EXPECT_LT(blocks, 16u);
      EXPECT_EQ(report.substr(report.size() - cancelLine.size() - 4), u"\r\n\r\n" + cancelLine);
      EXPECT_NE(history.find(cancelLine), std::u16string::npos);
      EXPECT_NE(summary.find("Stopped before the end"), std::string::npos) << summary;
    } else {
      EXPECT_EQ(status, 0) << summary;
      EXPECT_EQ(blocks, 16u);
      EXPECT_EQ(summary.rfind("Converted 16 of 16 into ", 0), 0u) << summary;
    }
  }
}

// Whether the batch folder of `program` holds a working file.
bool HasWorkingFile(const ScratchFolder& program) {
  const fs::path folder = BatchFolder(program);
  std::error_code error;
  if (!folder.empty())
    for (const auto& e : fs::directory_iterator(folder, error))
      if (e.path().extension() == ".part") return true;
  return false;
}
bool WaitForWorkingFile(const ScratchFolder& program) {
  for (int waited = 0; waited < 60000; ++waited) {
    if (HasWorkingFile(program)) return true;
    ::usleep(1000);
  }
  return false;
}

// A second request to stop ends the batch at once, while conversions write
// their outputs: the working files go with it, the outputs made stay. The
// second comes right after the first (a different signal: two of one kind
// pending are one) or once the first has been handled.
TEST(ToolProcess, SecondInterruptLeavesNoWorkingFile) {
  ScratchFolder sources;
  std::vector<std::string> files;
  for (const std::u16string& path : testing::WriteJpegCopies(sources, 6, 4000, 3000)) files.push_back(Bytes(path));
  ASSERT_EQ(files.size(), 6u);
  struct Case {
    int first, second;
    bool afterNotice;
  };
  for (const Case& c : {Case{SIGINT, SIGTERM, false}, Case{SIGINT, SIGINT, true}}) {
    SCOPED_TRACE(c.afterNotice ? "after the notice" : "at once");
    ScratchFolder program;
    std::vector<std::string> args = {"--folder", Bytes(program.path()), "--no-open", "--jobs", "2", "--scale", "1/1"};
    args.insert(args.end(), files.begin(), files.end());
    Tool tool(args);
    ASSERT_TRUE(tool.Started());
    ASSERT_TRUE(WaitForWorkingFile(program));
    tool.Signal(c.first);
    if (c.afterNotice) {
      bool noticed = false;
      for (int line = 0; line < 20 && !noticed; ++line)
        noticed = tool.ErrLine().rfind("Stopping after the files under way", 0) == 0;
      ASSERT_TRUE(noticed);
      ASSERT_TRUE(WaitForWorkingFile(program));
    }
    tool.Signal(c.second);
    const std::string err = tool.RestOfErr();
    tool.Wait();
    // Two at once may reach two threads, either of them first.
    const int ending = tool.EndingSignal();
    EXPECT_TRUE(ending == c.second || (!c.afterNotice && ending == c.first)) << ending << "\n" << err;

    const std::set<std::string> names = NamesIn(BatchFolder(program));
    for (const std::string& n : names) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
    EXPECT_LT(names.size(), files.size());
  }
}

// Names are bytes: one that is not UTF-8 converts under the same bytes and
// shows U+FFFD in the report and the history; controls in a name reach the
// terminal escaped.
TEST(ToolProcess, NamesAreBytesAndTheirControlsAreEscaped) {
  ScratchFolder sources, program;
  const std::string folder = Bytes(sources.path()) + "/d\xE9";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string latin1 = "caf\xE9.jpg", colour = "red\x1B[31m\r.jpg";
  for (const std::string& name : {latin1, colour}) {
    const std::vector<std::uint8_t> jpeg = testing::MakeJpeg({});
    const Fd fd(::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    ASSERT_EQ(::write(fd.get(), jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));
  }
  Tool tool({"--folder", Bytes(program.path()), "--no-open", folder + "/" + latin1, folder + "/" + colour});
  ASSERT_TRUE(tool.Started());
  const std::string err = tool.RestOfErr();
  EXPECT_EQ(tool.Wait(), 0) << err;

  EXPECT_EQ(NamesIn(BatchFolder(program)), (std::set<std::string>{latin1, colour, "出力結果.txt"}));
  const std::u16string report = testing::ReadUtf16File((BatchFolder(program) / "出力結果.txt").u16string());
  const std::u16string shownFolder = sources.path() + u"/d\xFFFD/";
  EXPECT_NE(report.find(u"元画像場所:" + shownFolder + u"\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"caf\xFFFD.jpg\r\n\t64 x 48 -> 32 x 24\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"red\x1B[31m\r.jpg\r\n\t64 x 48 -> 32 x 24\r\n"), std::u16string::npos);
  EXPECT_NE(err.find("] caf\xEF\xBF\xBD.jpg: 64 x 48"), std::string::npos) << err;
  EXPECT_NE(err.find("] red\\x1b[31m\\r.jpg: 64 x 48"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1B'), std::string::npos) << err;
  EXPECT_EQ(err.find('\r'), std::string::npos) << err;
  const std::u16string history = testing::ReadUtf16File(testing::Slashed(HistoryFilePath(program.path())));
  EXPECT_NE(history.find(u"\r\n" + shownFolder + u"\r\n画像数 2/2\r\n"), std::u16string::npos);
  for (const std::u16string& text : {report, history})
    for (char16_t c : text) EXPECT_FALSE(c >= 0xD800 && c < 0xE000) << "a surrogate in a text file";
}

}  // namespace
}  // namespace korvane
#endif
