/*
 * Builds the text forms of a local time by joining zero-padded fields, one with slashes and colons
 * and one with underscores for folder names.
 */
#include "history/time_stamp.h"

#include "settings/number_text.h"

namespace korvane {

std::u16string FormatDateTime(const platform::LocalTime& t) {
  return ZeroPadded(t.year, 4) + u"/" + ZeroPadded(t.month, 2) + u"/" + ZeroPadded(t.day, 2) +
         u" " + ZeroPadded(t.hour, 2) + u":" + ZeroPadded(t.minute, 2) + u":" +
         ZeroPadded(t.second, 2);
}

std::u16string FormatFolderStamp(const platform::LocalTime& t) {
  // Hour and minute run together with no separator, so 09:05:30 becomes "0905_30".
  return ZeroPadded(t.year, 4) + u"_" + ZeroPadded(t.month, 2) + u"_" + ZeroPadded(t.day, 2) +
         u"_" + ZeroPadded(t.hour, 2) + ZeroPadded(t.minute, 2) + u"_" + ZeroPadded(t.second, 2);
}

}  // namespace korvane
