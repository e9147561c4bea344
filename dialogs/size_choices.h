// The sizes and file-size limits offered beside 1/N and the fixed
// qualities, as one list of choices each, in the order the menus and the
// Output Options dialog show them: the four 1/N, the long edges, then a
// custom size; the ten qualities, the limits, then a custom limit. A
// custom choice stands for any value the list does not hold (a box, an
// unlisted long edge or limit); its own dialog sets one.
#pragma once

#include <iterator>

#include "settings/output_settings.h"

namespace korvane {

inline constexpr int kLongEdgeChoices[] = {3840, 2560, 1920, 1600, 1280, 1024, 800, 640};
inline constexpr int kFileKbChoices[] = {200, 500, 1024, 2048, 3072};

constexpr int kCustomSizeChoice = kScaleCount + static_cast<int>(std::size(kLongEdgeChoices));
constexpr int kSizeChoiceCount = kCustomSizeChoice + 1;
constexpr int kCustomQualityChoice = kQualityCount + static_cast<int>(std::size(kFileKbChoices));
constexpr int kQualityChoiceCount = kCustomQualityChoice + 1;

// The choice that shows the record's size, or -1 for a 1/N index out of range.
int SizeChoice(const OutputSettings& s);
// Sets the size of a listed choice; the custom one changes nothing.
void ChooseSize(OutputSettings& s, int choice);
// The choice that shows the record's quality or limit, or -1 for a quality
// index out of range.
int QualityChoice(const OutputSettings& s);
// Sets the quality or the limit of a listed choice; the custom one changes
// nothing.
void ChooseQuality(OutputSettings& s, int choice);

}  // namespace korvane
