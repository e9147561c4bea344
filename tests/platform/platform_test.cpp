
/*
 * Checks the platform layer: creating folders and reading path attributes, opening a file for
 * update, the list of dropped names, the clock that a test can replace, threads, and resolving
 * full paths. Tests that use the disk work inside a ScratchFolder. The update-file test depends on
 * scope: its first handle must be closed before the file can be opened again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/threads.h"
#include "support/jpeg_fixtures.h"
#include "support/test_clock.h"

namespace korvane {
namespace {

using testing::ScratchFolder;

TEST(Platform, FoldersFailWhenTheyExistAndReportTheirAttributes) {
  ScratchFolder scratch;
  const std::u16string folder = scratch.File(u"新しいフォルダ");
  EXPECT_FALSE(platform::QueryAttributes(folder).exists);
  ASSERT_TRUE(platform::CreateFolder(folder));
  EXPECT_FALSE(platform::CreateFolder(folder));  // a batch in the same second must fail
  EXPECT_TRUE(platform::QueryAttributes(folder).directory);

  const std::u16string file = scratch.File(u"a.jpg");
  ASSERT_TRUE(platform::CreateForWriting(file).IsOpen());
  const platform::PathAttributes a = platform::QueryAttributes(file);
  EXPECT_TRUE(a.exists);
  EXPECT_FALSE(a.directory);
  // CreateFolder also fails when a file already holds the name.
  EXPECT_FALSE(platform::CreateFolder(file));
  // Joined Windows-style, with a doubled separator, the path still works.
  EXPECT_TRUE(platform::QueryAttributes(scratch.path() + u"\\\\a.jpg").exists);

  // Parents are made as needed, a folder that exists is fine, a file on the
  // way is not.
  EXPECT_TRUE(platform::MakeFolders(scratch.File(u"x\\y/z")));
  EXPECT_TRUE(platform::QueryAttributes(scratch.File(u"x/y/z")).directory);
  EXPECT_TRUE(platform::MakeFolders(folder));
  // The path goes through the file a.jpg, so the folder cannot be made.
  EXPECT_FALSE(platform::MakeFolders(file + u"/sub"));
}

TEST(Platform, UpdateOpenCreatesOnceSeeksTruncatesAndSharesWithNobody) {
  ScratchFolder scratch;
  const std::u16string path = scratch.File(u"履歴.txt");
  bool created = false;
  {
    platform::File f = platform::OpenOrCreateForUpdate(path, &created);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_TRUE(created);
    ASSERT_TRUE(f.Write("abcdef", 6));
    // A second opener is refused while this one holds the file.
    bool again = true;
    // The outer handle is still open here, so this second open is refused and it does not report
    // the file as created.
    EXPECT_FALSE(platform::OpenOrCreateForUpdate(path, &again).IsOpen());
    EXPECT_FALSE(again);
  }
  // The first handle closed at the end of the block above, so this open finds the existing file
  // and leaves created false.
  platform::File f = platform::OpenOrCreateForUpdate(path, &created);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_FALSE(created);
  std::uint64_t size = 0;
  ASSERT_TRUE(f.Size(&size));
  EXPECT_EQ(size, 6u);
  ASSERT_TRUE(f.Seek(4));
  ASSERT_TRUE(f.Write("X", 1));
  // Truncate cuts the file at the current position: Seek(4) and one byte written leave it at 5, so
  // "abcdef" becomes "abcdX".
  ASSERT_TRUE(f.Truncate());
  f.Close();
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdX");
}

TEST(Platform, ShellDropHandsBackEveryNameWhole) {
  const std::u16string longName = u"C:\\" + std::u16string(400, u'長') + u"\\x.jpg";
  platform::ShellDrop drop = platform::MakeShellDrop({u"C:\\p\\a.jpg", u"", longName, u"D:\\f"});
  ASSERT_TRUE(drop.IsHeld());
  ASSERT_EQ(drop.Count(), 3u);  // the empty one is left out, as no drop can hold it
  std::u16string name;
  ASSERT_TRUE(drop.Name(0, &name));
  EXPECT_EQ(name, u"C:\\p\\a.jpg");
  // The empty entry was dropped, so index 1 is the 400-character name, and it comes back whole.
  ASSERT_TRUE(drop.Name(1, &name));
  EXPECT_EQ(name, longName);
  EXPECT_FALSE(drop.Name(3, &name));
  drop.Finish();
  EXPECT_FALSE(drop.IsHeld());
  EXPECT_EQ(drop.Count(), 0u);
}

TEST(Platform, ClockCanBeReplacedAndThreadsJoin) {
  {
    const testing::ScopedTestClock clock;
    EXPECT_EQ(platform::QueryLocalTime().second, 7);
  }
  // Once the test clock is gone the real time returns, so only ranges are checked.
  const platform::LocalTime now = platform::QueryLocalTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.second >= 0 && now.second <= 59);

  std::atomic<int> ran{0};
  platform::Thread t;
  ASSERT_TRUE(t.Start([&] { ran = 1; }));
  // Join waits for the lambda to finish, so ran is already 1; after that the thread is no longer
  // joinable.
  t.Join();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_FALSE(t.Joinable());
}

TEST(Platform, WorkingDirectoryAndFullPaths) {
  const std::u16string cwd = platform::QueryCurrentDirectory();
  ASSERT_FALSE(cwd.empty());
  const std::u16string full = platform::FullPath(u"x.jpg");
  // A relative name resolves under the working directory, and a path that is already full comes
  // back unchanged.
  EXPECT_EQ(full.substr(0, cwd.size()), cwd);
  EXPECT_EQ(full.substr(full.size() - 5), u"x.jpg");
  EXPECT_EQ(platform::FullPath(full), full);
}

}  // namespace
}  // namespace korvane
