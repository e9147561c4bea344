#include "platform/process.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <filesystem>

#include "platform/path.h"
#include "platform/text.h"
#include "support/files.h"

namespace korvane {
namespace {

// Windows quotes a path only when it holds a blank: a photo dropped on the
// program's icon arrives bare and must still be an entry.
struct SplitCase {
  const char16_t* text;
  std::vector<std::u16string> entries;
};
const SplitCase kSplitCases[] = {
    {u"", {}},
    {u"  \t ", {}},
    {u"C:\\Users\\taro\\Pictures\\IMG_0001.JPG", {u"C:\\Users\\taro\\Pictures\\IMG_0001.JPG"}},
    {u"C:\\p\\a.jpg \"C:\\p\\b c.jpg\"\tD:\\d.jpg ", {u"C:\\p\\a.jpg", u"C:\\p\\b c.jpg", u"D:\\d.jpg"}},
    {u"\"a.jpg\" word \"b c.jpg", {u"a.jpg", u"word", u"b c.jpg"}},  // an open group runs to the end
    {u"\"\"", {u""}},
    {u"x\"a b\"y", {u"xa by"}},
    {u"\"写真 1.jpg\" \"\"", {u"写真 1.jpg", u""}},
    {u"\"C:\\dir with blank\\\\\" next", {u"C:\\dir with blank\\", u"next"}},  // 2n backslashes: n
    {u"a\\\\\\\"b c", {u"a\\\"b", u"c"}},                                    // 2n+1: n and a quote
    {u"\\\\server\\share\\a.jpg", {u"\\\\server\\share\\a.jpg"}},           // no quote: as they stand
    {u"\"a\"\"b\" \"c\"\"\"d", {u"a\"b c\"d"}},  // a doubled quote ends the group
    {u"\"\"\"a\"\"\" b", {u"\"a\"", u"b"}},
};

TEST(ArgumentText, SplitsAsWindowsDoes) {
  for (std::size_t i = 0; i < sizeof kSplitCases / sizeof kSplitCases[0]; ++i)
    EXPECT_EQ(platform::SplitArgumentText(kSplitCases[i].text), kSplitCases[i].entries) << "case " << i;
}

#ifdef _WIN32
// The same texts after a program path give what the system's own splitter
// gives.
TEST(ArgumentText, SplitsAsTheSystemSplitter) {
  for (std::size_t i = 0; i < sizeof kSplitCases / sizeof kSplitCases[0]; ++i) {
    const std::wstring line = L"prog.exe " + std::wstring(kSplitCases[i].text, kSplitCases[i].text +
                                                          std::char_traits<char16_t>::length(kSplitCases[i].text));
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    std::vector<std::u16string> system;
    for (int a = 1; a < argc; ++a) system.emplace_back(reinterpret_cast<const char16_t*>(argv[a]));
    LocalFree(argv);
    EXPECT_EQ(platform::SplitArgumentText(kSplitCases[i].text), system) << "case " << i;
  }
}
#endif

#ifdef _WIN32
constexpr char kTestProgram[] = "core_tests.exe";
#else
constexpr char kTestProgram[] = "core_tests";
#endif

// The program folder is the program file's, whatever the working directory:
// a shortcut whose working folder is elsewhere changes nothing.
TEST(AppFolder, IsTheProgramFilesOwnFolderWhateverTheWorkingDirectory) {
  testing::ScratchFolder elsewhere;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(testing::Slashed(elsewhere.path())));
  const platform::AppFolderChoice choice = platform::ChooseAppFolder(JoinPath(elsewhere.path(), u"fallback"));
  std::filesystem::current_path(before);
  EXPECT_EQ(choice.place, platform::AppFolderPlace::kProgramFolder);
  EXPECT_EQ(choice.folder, platform::QueryProgramFolder());
  EXPECT_EQ(choice.programFolder, choice.folder);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(choice.folder) / kTestProgram));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(testing::Slashed(elsewhere.path())) / "fallback"));
  EXPECT_EQ(JoinPath(u"C:\\Tools\\", u"履歴.txt"), u"C:\\Tools\\\\履歴.txt");
}

// The probe that tells whether a folder takes files leaves nothing behind;
// one whose probe cannot be made (here a folder holds its name) does not.
TEST(AppFolder, AFolderTakesFilesWhenAProbeCanBeMadeAndDeleted) {
  testing::ScratchFolder scratch;
  EXPECT_TRUE(platform::FolderTakesFiles(scratch.path()));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(testing::Slashed(scratch.path()))));
  scratch.MakeSubfolder(u"~korvane-write-test.tmp");
  EXPECT_FALSE(platform::FolderTakesFiles(scratch.path()));
  EXPECT_FALSE(platform::FolderTakesFiles(JoinPath(scratch.path(), u"missing")));
}

TEST(AppFolder, ArchiveToolsTemporaryCopiesAreKnownByTheirFolderBelowTemp) {
  const char16_t temp[] = u"C:\\Users\\taro\\AppData\\Local\\Temp\\";
  struct Case {
    const char16_t* folder;
    bool archive;
  };
  const Case cases[] = {
      {u"C:\\Users\\taro\\AppData\\Local\\Temp\\Temp1_KorvaneResize.zip", true},
      {u"C:\\Users\\taro\\AppData\\Local\\Temp\\temp12_写真 ツール.ZIP\\KorvaneResize", true},
      {u"c:\\users\\TARO\\appdata\\local\\temp\\Rar$EXa1234.5678", true},
      {u"C:\\Users\\taro\\AppData\\Local\\Temp/7zO8A1B2C3D", true},
      {u"C:\\Users\\taro\\AppData\\Local\\Temp", false},
      {u"C:\\Users\\taro\\AppData\\Local\\Temp\\Korvane", false},
      {u"C:\\Users\\taro\\AppData\\Local\\Temp\\Temp_x.zip", false},    // no number
      {u"C:\\Users\\taro\\AppData\\Local\\Temp\\Temp1_x.zipper", false},
      {u"C:\\Users\\taro\\AppData\\Local\\Temporary\\Temp1_x.zip", false},  // not below Temp
      {u"D:\\Tools\\Temp1_x.zip", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsArchiveTemporaryFolder(c.folder, temp), c.archive) << Utf16ToUtf8(c.folder);
  EXPECT_FALSE(platform::IsArchiveTemporaryFolder(u"C:\\Temp1_x.zip", u""));
}

}  // namespace
}  // namespace korvane
