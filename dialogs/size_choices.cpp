/*
 * Maps a record's size and quality to one index each in the menus' combined lists, and maps a
 * picked index back into the record.
 */
#include "dialogs/size_choices.h"

namespace korvane {
namespace {

// The index of `value` in `table`, or -1.
template <std::size_t N>
int IndexIn(const int (&table)[N], int value) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return -1;
}

// `value` as the index of a table of `count` entries, or -1.
int InRange(int value, int count) { return value >= 0 && value < count ? value : -1; }

}  // namespace

int SizeChoice(const OutputSettings& s) {
  if (s.sizeMode == kSizeScale) return InRange(s.scale, kScaleCount);
  // A listed long edge such as 1920, at index 2, shows as kScaleCount + 2. Any unlisted edge, or a
  // box, shows as the custom choice.
  const int edge = s.sizeMode == kSizeLongEdge ? IndexIn(kLongEdgeChoices, s.longEdge) : -1;
  return edge >= 0 ? kScaleCount + edge : kCustomSizeChoice;
}

void ChooseSize(OutputSettings& s, int choice) {
  // Negative and custom choices leave the record unchanged.
  if (choice < 0 || choice >= kCustomSizeChoice) return;
  if (choice < kScaleCount) {
    s.sizeMode = kSizeScale;
    s.scale = choice;
  } else {
    s.sizeMode = kSizeLongEdge;
    s.longEdge = kLongEdgeChoices[choice - kScaleCount];
  }
}

int QualityChoice(const OutputSettings& s) {
  // A maxKb of zero or less means no limit, so the fixed quality is shown.
  if (s.maxKb <= 0) return InRange(s.quality, kQualityCount);
  const int limit = IndexIn(kFileKbChoices, s.maxKb);
  return limit >= 0 ? kQualityCount + limit : kCustomQualityChoice;
}

void ChooseQuality(OutputSettings& s, int choice) {
  if (choice < 0 || choice >= kCustomQualityChoice) return;
  if (choice < kQualityCount) {
    // Clearing the limit is what lets the quality apply again.
    s.maxKb = 0;
    s.quality = choice;
  } else {
    s.maxKb = kFileKbChoices[choice - kQualityCount];
  }
}

}  // namespace korvane
