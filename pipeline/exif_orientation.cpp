#include "pipeline/exif_orientation.h"

#include "pipeline/exif_tiff.h"

namespace korvane {
namespace {

constexpr unsigned kOrientationTag = 0x0112;

}  // namespace

int ParseExifOrientation(const std::uint8_t* data, std::size_t size) {
  ExifTiff tiff;
  ExifIfd ifd0;
  ExifEntry entry;
  // IFD0 is the only directory read.
  if (!OpenExifTiff(data, size, &tiff) || !ReadExifIfd(tiff, tiff.ifd0, &ifd0) ||
      !FindExifEntry(tiff, ifd0, kOrientationTag, 2, &entry))
    return kOrientationAsStored;
  // One SHORT, held in the entry's own value field.
  if (entry.type != kExifTypeShort || entry.count != 1) return kOrientationAsStored;
  const unsigned value = tiff.U16(entry.value);
  return value >= 1 && value <= 8 ? static_cast<int>(value) : kOrientationAsStored;
}

}  // namespace korvane
