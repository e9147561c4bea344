/*
 * Builds short size and quality labels from OutputSettings: the size by its mode, and the quality
 * either as a file-size limit or as a quality value.
 */
#include "settings/short_labels.h"

#include "settings/number_text.h"

namespace korvane {

std::u16string ShortSizeLabel(const OutputSettings& s) {
  switch (s.sizeMode) {
    case kSizeLongEdge:
      return u"長辺" + DecimalText(s.longEdge) + u"px";
    case kSizeFit:
      return DecimalText(s.fitWidth) + u"×" + DecimalText(s.fitHeight) + u"以内";
  }
  // Any size mode other than the two above falls through to the scale's denominator.
  return u"1/" + DecimalText(ScaleDenominator(s.scale));
}

std::u16string ShortQualityLabel(const OutputSettings& s) {
  // A positive maxKb takes the place of the quality value.
  if (s.maxKb > 0) return DecimalText(s.maxKb) + u"KB以下";
  return DecimalText(QualityValue(s.quality));
}

}  // namespace korvane
