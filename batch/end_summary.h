// What the end of a batch says when some of its files were not converted:
// the counts and the first few reasons, in plain Japanese, for the person
// who dropped them (the report keeps the converter's own English lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A file the batch did not convert: its shown name and the converter's line.
struct FailedFile {
  std::u16string fileName;
  std::u16string resultText;
};

// The reasons the end names; later failures are only counted.
constexpr std::size_t kShownFailures = 3;

// A short Japanese phrase for the converter's line of a file that failed
// ("UNSUPPORTED FILE", "Failed to decode ...", "Failed to save a new file ...").
std::u16string FailureReasonText(std::u16string_view resultText);

// "12 件変換、3 件失敗しました。" and, one a line, the first failures with
// their reasons, then how many more the report lists.
std::u16string BatchEndText(std::uint32_t converted, std::uint32_t failed, const std::vector<FailedFile>& first);

}  // namespace korvane
