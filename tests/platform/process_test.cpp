#include "platform/process.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <filesystem>

#include "platform/path.h"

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

TEST(AppFolder, IsTheWorkingDirectoryOrTheProgramsOwnFolder) {
  EXPECT_EQ(platform::QueryAppFolder(u""), platform::QueryCurrentDirectory());
  // With arguments: where this test program's file is, whatever the working
  // directory and however the program was started.
  const std::u16string folder = platform::QueryAppFolder(u"x.jpg");
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder, platform::QueryAppFolder(u"\"D:\\pics\\a.jpg\""));
  std::filesystem::path self = std::filesystem::path(folder) / std::filesystem::path(kTestProgram);
  EXPECT_TRUE(std::filesystem::exists(self)) << self.string();
  EXPECT_EQ(JoinPath(u"C:\\Tools\\", u"履歴.txt"), u"C:\\Tools\\\\履歴.txt");
}

}  // namespace
}  // namespace korvane
