#include "batch/drop_list.h"

#include <gtest/gtest.h>

#include "platform/path.h"
#include "platform/shell.h"

namespace korvane {
namespace {

std::vector<std::u16string> Entries(const DropList& list) {
  std::vector<std::u16string> out;
  for (std::uint32_t i = 0; i < list.Count(); ++i) out.push_back(list.Name(i).value_or(u"<none>"));
  return out;
}

// A photo dropped on the program's icon arrives quoted only when its path
// holds a blank; the split itself is the process layer's.
TEST(DropList, ArgumentTextEntries) {
  const DropList list = DropList::FromArgumentText(u"C:\\p\\a.jpg \"C:\\p\\b c.jpg\"\tD:\\d.jpg ");
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"C:\\p\\a.jpg", u"C:\\p\\b c.jpg", u"D:\\d.jpg"}));
  EXPECT_FALSE(list.Name(3).has_value());
}

TEST(DropList, ShellDropEntriesUntilReleased) {
  DropList list = DropList::FromShellDrop(platform::MakeShellDrop({u"C:\\a.jpg", u"D:\\dir"}));
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"C:\\a.jpg", u"D:\\dir"}));
  EXPECT_FALSE(list.Name(2).has_value());
  list.Release();
  EXPECT_EQ(list.Count(), 0u);
  list.Release();  // once more does no harm
}

TEST(DropList, FileNameOffsetTakesBothSeparators) {
  struct Case {
    const char16_t* path;
    std::size_t offset;
  };
  const Case cases[] = {{u"C:\\dir/sub\\x.jpg", 11}, {u"x.jpg", 0},   {u"C:\\dir\\", 7},
                        {u"", 0},                    {u"/a/b", 3},    {u"\\\\server\\s\\y", 11}};
  for (const Case& c : cases) EXPECT_EQ(FileNameOffset(c.path), c.offset);
}

}  // namespace
}  // namespace korvane
