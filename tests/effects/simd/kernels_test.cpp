#include "effects/simd/kernels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/files.h"

namespace korvane {
namespace {

using simd::Reason;

// Which form an entry takes and why, the user's override first: with
// KORVANE_PLAIN_KERNELS set, every line of --kernels says so, whatever the
// processor.
TEST(KernelTable, ReasonsTakeTheirOrder) {
  struct Case {
    bool written, builtIn, processor, forced, allowed;
    Reason want;
  };
  const Case cases[] = {
      {false, false, true, false, true, Reason::kNoVectorForm},
      {true, false, true, false, true, Reason::kNotBuiltIn},
      {true, false, true, true, true, Reason::kNotBuiltIn},
      {true, true, true, true, true, Reason::kForcedPlain},
      {true, true, false, true, false, Reason::kForcedPlain},
      {true, true, false, false, true, Reason::kProcessorLacksIt},
      {true, true, false, false, false, Reason::kProcessorLacksIt},
      {true, true, true, false, false, Reason::kTestsChosePlain},
      {true, true, true, false, true, Reason::kProcessorHasIt},
  };
  for (const Case& c : cases) {
    simd::Conditions conditions;
    conditions.processorHasIt = c.processor;
    conditions.forcedPlain = c.forced;
    conditions.allowed = c.allowed;
    const Reason r = simd::ReasonFor(c.written, c.builtIn, conditions);
    EXPECT_EQ(r, c.want) << c.written << c.builtIn << c.processor << c.forced << c.allowed;
    EXPECT_EQ(simd::FormOf(r) == simd::Form::kVector, c.want == Reason::kProcessorHasIt);
  }
}

// Every entry names its kernel once and says how each form it has works.
TEST(KernelTable, EntriesDescribeTheirForms) {
  const std::vector<simd::KernelState> states = simd::KernelStates();
  ASSERT_FALSE(states.empty());
  std::set<std::string> names;
  for (const simd::KernelState& k : states) {
    EXPECT_TRUE(names.insert(k.text.name).second) << "two entries named " << k.text.name;
    EXPECT_NE(std::string(k.text.plain), "") << k.text.name;
    EXPECT_TRUE(!k.builtIn || k.text.vector != nullptr) << k.text.name << " has a vector form it does not describe";
    EXPECT_EQ(std::string(k.file).find('/'), std::string::npos) << k.file;
  }
}

// effects/README.md carries the table's own inventory: a kernel added,
// removed or described anew without the README fails here, with the text to
// put there.
TEST(KernelTable, ReadmeInventoryIsTheTablesPrint) {
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(u"" KORVANE_SOURCE_DIR "/effects/README.md");
  const std::string readme(bytes.begin(), bytes.end());
  const std::string begin = "<!-- kernel inventory -->\n", end = "<!-- end of the kernel inventory -->";
  const std::size_t from = readme.find(begin), to = readme.find(end);
  ASSERT_NE(from, std::string::npos) << "effects/README.md has no line " << begin;
  ASSERT_NE(to, std::string::npos) << "effects/README.md has no line " << end;
  ASSERT_LT(from, to);
  const std::string inventory = simd::KernelInventory();
  EXPECT_TRUE(readme.substr(from + begin.size(), to - from - begin.size()) == inventory)
      << "put this between the two lines of effects/README.md:\n"
      << inventory;
}

}  // namespace
}  // namespace korvane
