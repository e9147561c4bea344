// libFuzzer harness for the argument-text list and the path split: any text
// splits into arguments that are made only of its own units (a quote or a
// backslash may go), blanks only inside a quoted group, and a file-name
// offset right after a separator.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "batch/drop_list.h"
#include "platform/path.h"
#include "platform/text.h"

using namespace korvane;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text =
      Utf16FromLeBytes(std::string_view(reinterpret_cast<const char*>(data), size));

  const DropList list = DropList::FromArgumentText(text);
  const bool quoted = text.find(u'"') != std::u16string::npos;
  std::size_t units = 0;
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const std::optional<std::u16string> name = list.Name(i);
    Check(name.has_value());
    units += name->size();
    Check(quoted || name->find_first_of(u" \t") == std::u16string::npos);
    Check(quoted || !name->empty());
  }
  Check(units <= text.size());
  Check(!list.Name(list.Count()).has_value());

  const std::size_t offset = FileNameOffset(text);
  Check(offset <= text.size());
  Check(offset == 0 || text[offset - 1] == u'\\' || text[offset - 1] == u'/');
  return 0;
}
