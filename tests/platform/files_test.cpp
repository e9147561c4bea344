// Sources opened the way the converter reads them, and the rename that puts
// a finished output in place without replacing anything.
#include "platform/files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/text.h"
#include "support/files.h"

namespace korvane {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Any number of readers at once, and others may delete the file meanwhile
// (what is open stays readable); anything not a file on disk is refused.
TEST(PlatformFiles, SourcesAreSharedAndOnlyFilesOnDiskOpen) {
  ScratchFolder scratch;
  const std::u16string path = scratch.File(u"写真.jpg");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  platform::File first = platform::OpenForReading(path);
  platform::File second = platform::OpenForReading(path);
  ASSERT_TRUE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  EXPECT_TRUE(platform::DeleteFileAt(path));
  std::uint8_t bytes[4] = {};
  std::uint32_t got = 0;
  EXPECT_TRUE(second.Read(bytes, sizeof bytes, &got));
  EXPECT_EQ(got, 3u);

  std::vector<std::u16string> notFiles = {scratch.path(), scratch.File(u"missing.jpg")};
#ifdef _WIN32
  // Device names in any folder, with any extension.
  for (const char16_t* device : {u"COM1.jpg", u"AUX.jpg", u"NUL.jpg", u"com1.JPEG"})
    notFiles.push_back(scratch.File(device));
#else
  const std::string pipe = Utf16ToUtf8(scratch.File(u"pipe.jpg"));
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(pipe.c_str(), Utf16ToUtf8(scratch.File(u"link.jpg")).c_str()), 0);
  notFiles.insert(notFiles.end(), {scratch.File(u"pipe.jpg"), scratch.File(u"link.jpg"), u"/dev/null"});
#endif
  for (const std::u16string& p : notFiles) EXPECT_FALSE(platform::OpenForReading(p).IsOpen()) << Utf16ToUtf8(p);
}

TEST(PlatformFiles, RenameWithoutReplacingLeavesATakenNameAlone) {
  ScratchFolder scratch;
  const std::u16string working = scratch.File(u"~1.part");
  ASSERT_TRUE(WriteBytes(working, {'n'}));
  ASSERT_TRUE(WriteBytes(scratch.File(u"łódź.jpg"), {'o'}));
  std::vector<std::u16string> taken = {u"łódź.jpg"};
#ifdef _WIN32
  // The file system's own case rules decide what is the same name.
  taken.insert(taken.end(), {u"ŁÓDŹ.JPG", u"Łódź.jpg"});
#endif
  for (const std::u16string& name : taken)
    EXPECT_EQ(platform::RenameWithoutReplacing(working, scratch.File(name)), platform::RenameResult::kNameTaken)
        << Utf16ToUtf8(name);
  EXPECT_EQ(ReadBytes(working), std::vector<std::uint8_t>{'n'});
  EXPECT_EQ(ReadBytes(scratch.File(u"łódź.jpg")), std::vector<std::uint8_t>{'o'});

  EXPECT_EQ(platform::RenameWithoutReplacing(working, scratch.File(u"łódź (2).jpg")), platform::RenameResult::kRenamed);
  EXPECT_EQ(ReadBytes(scratch.File(u"łódź (2).jpg")), std::vector<std::uint8_t>{'n'});
  EXPECT_FALSE(testing::FileExists(working));
  EXPECT_EQ(platform::RenameWithoutReplacing(working, scratch.File(u"x.jpg")), platform::RenameResult::kFailed);
}

}  // namespace
}  // namespace korvane
