#include "pipeline/capture_date.h"

#include <cstring>

#include "pipeline/exif_tiff.h"

namespace korvane {
namespace {

constexpr unsigned kExifIfdTag = 0x8769;
constexpr unsigned kDateTimeOriginalTag = 0x9003;
constexpr unsigned kOffsetTimeOriginalTag = 0x9011;
constexpr std::size_t kDateChars = sizeof(CaptureDate::dateTime) - 1;
constexpr std::size_t kOffsetChars = sizeof(CaptureDate::offset) - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of the two digits at `p`, or -1.
int TwoDigits(const char* p) { return IsDigit(p[0]) && IsDigit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1; }

// "YYYY:MM:DD HH:MM:SS" of a real day and time; the blank and all-zero dates
// cameras write when their clock was never set are not.
bool IsDateTime(const char* s) {
  if (s[4] != ':' || s[7] != ':' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
  const int century = TwoDigits(s), year = TwoDigits(s + 2), month = TwoDigits(s + 5), day = TwoDigits(s + 8);
  const int hour = TwoDigits(s + 11), minute = TwoDigits(s + 14), second = TwoDigits(s + 17);
  return century >= 0 && year >= 0 && century + year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// "+HH:MM" or "-HH:MM".
bool IsOffset(const char* s) {
  const int hours = TwoDigits(s + 1), minutes = TwoDigits(s + 4);
  return (s[0] == '+' || s[0] == '-') && s[3] == ':' && hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

// An ASCII value of `chars` characters, with or without its NUL, copied into
// `out` (chars + 1 bytes) when `valid` takes it.
bool ReadAscii(const ExifTiff& tiff, const ExifIfd& ifd, unsigned tag, std::size_t chars, bool (*valid)(const char*),
               char* out) {
  ExifEntry entry;
  if (!FindExifEntry(tiff, ifd, tag, 1, &entry) || entry.type != kExifTypeAscii) return false;
  if (entry.count != chars && !(entry.count == chars + 1 && tiff.base[entry.value + chars] == 0)) return false;
  char text[kDateChars + 1] = {};
  std::memcpy(text, tiff.base + entry.value, chars);
  if (!valid(text)) return false;
  std::memcpy(out, text, chars + 1);
  return true;
}

// Big-endian writes into the block being made.
struct BlockWriter {
  std::uint8_t* p;
  void U16(unsigned v) {
    *p++ = static_cast<std::uint8_t>(v >> 8);
    *p++ = static_cast<std::uint8_t>(v);
  }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void Bytes(const void* data, std::size_t n) {
    std::memcpy(p, data, n);
    p += n;
  }
  void Entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    U32(value);
  }
};

}  // namespace

bool ParseExifCaptureDate(const std::uint8_t* data, std::size_t size, CaptureDate* date) {
  *date = CaptureDate{};
  ExifTiff tiff;
  ExifIfd ifd0, exifIfd;
  ExifEntry pointer;
  if (!OpenExifTiff(data, size, &tiff) || !ReadExifIfd(tiff, tiff.ifd0, &ifd0) ||
      !FindExifEntry(tiff, ifd0, kExifIfdTag, 4, &pointer))
    return false;
  if ((pointer.type != kExifTypeLong && pointer.type != kExifTypeIfd) || pointer.count != 1) return false;
  // A pointer back to IFD0 is a loop: the block is not trusted.
  const std::uint64_t at = tiff.U32(pointer.value);
  if (at == tiff.ifd0 || !ReadExifIfd(tiff, at, &exifIfd)) return false;
  if (!ReadAscii(tiff, exifIfd, kDateTimeOriginalTag, kDateChars, IsDateTime, date->dateTime)) return false;
  ReadAscii(tiff, exifIfd, kOffsetTimeOriginalTag, kOffsetChars, IsOffset, date->offset);
  return true;
}

std::size_t MakeCaptureDateBlock(const CaptureDate& date, std::uint8_t (&block)[kCaptureDateBlockBytes]) {
  if (date.empty()) return 0;
  const bool withOffset = date.offset[0] != '\0';
  const std::uint32_t entries = withOffset ? 2 : 1;
  // Offsets from the TIFF header: IFD0 at 8 (one entry), the Exif IFD right
  // after it at 26, then the values that do not fit in their entries.
  constexpr std::uint32_t kIfd0 = 8, kExifIfd = kIfd0 + 2 + 12 + 4;
  const std::uint32_t dateValue = kExifIfd + 2 + 12 * entries + 4;
  const std::uint32_t offsetValue = dateValue + kDateChars + 1;

  BlockWriter w{block};
  w.Bytes("Exif\0\0MM", 8);
  w.U16(42);
  w.U32(kIfd0);
  w.U16(1);
  w.Entry(kExifIfdTag, kExifTypeLong, 1, kExifIfd);
  w.U32(0);
  w.U16(entries);
  w.Entry(kDateTimeOriginalTag, kExifTypeAscii, kDateChars + 1, dateValue);
  if (withOffset) w.Entry(kOffsetTimeOriginalTag, kExifTypeAscii, kOffsetChars + 1, offsetValue);
  w.U32(0);
  w.Bytes(date.dateTime, kDateChars + 1);
  if (withOffset) w.Bytes(date.offset, kOffsetChars + 1);
  return static_cast<std::size_t>(w.p - block);
}

}  // namespace korvane
