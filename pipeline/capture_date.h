// When a photo was taken, as its camera or phone recorded it in EXIF, and the
// small EXIF block that carries only that into an output, so that photo
// libraries still sort the output under the day it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

struct CaptureDate {
  char dateTime[20] = {};  // "YYYY:MM:DD HH:MM:SS" and its NUL; empty: no date
  char offset[7] = {};     // "+HH:MM" (or "-HH:MM") and its NUL; empty: none recorded
  bool empty() const { return dateTime[0] == '\0'; }
};

// DateTimeOriginal (0x9003) and OffsetTimeOriginal (0x9011) from the Exif IFD
// that IFD0's 0x8769 points to, in the payload of an APP1 segment (or a
// container's EXIF item) that starts "Exif\0\0", in either byte order. The
// payload is untrusted: a date that is out of bounds, of the wrong type or
// count, not of its shape or blank or zero is no date (false, `*date` empty);
// such an offset is no offset, the date still stands.
bool ParseExifCaptureDate(const std::uint8_t* data, std::size_t size, CaptureDate* date);

// The most an APP1 payload made by MakeCaptureDateBlock takes.
constexpr std::size_t kCaptureDateBlockBytes = 89;

// The APP1 payload that carries `date` and nothing else: "Exif\0\0", a TIFF
// header, IFD0 holding only the Exif IFD's pointer, and the Exif IFD with
// DateTimeOriginal and, when there is one, OffsetTimeOriginal. Returns its
// length; 0 for an empty date.
std::size_t MakeCaptureDateBlock(const CaptureDate& date, std::uint8_t (&block)[kCaptureDateBlockBytes]);

}  // namespace korvane
