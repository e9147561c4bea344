#include "pipeline/exif_orientation.h"

#include <cstring>

namespace korvane {
namespace {

constexpr std::uint64_t kExifHeaderBytes = 6;  // "Exif\0\0"
constexpr std::uint64_t kEntryBytes = 12;      // tag, type, count, value
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;

// The TIFF structure after the EXIF header. Every read is checked against
// its end in 64-bit arithmetic, so no offset or count can wrap.
struct TiffReader {
  const std::uint8_t* base;
  std::uint64_t size;
  bool bigEndian;

  bool Has(std::uint64_t offset, std::uint64_t bytes) const {
    return offset <= size && bytes <= size - offset;
  }
  unsigned U16(std::uint64_t offset) const {
    const std::uint8_t* p = base + offset;
    return bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
  }
  std::uint32_t U32(std::uint64_t offset) const {
    const std::uint8_t* p = base + offset;
    return bigEndian ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3]
                     : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
};

}  // namespace

int ParseExifOrientation(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kExifHeaderBytes || std::memcmp(data, "Exif\0\0", kExifHeaderBytes) != 0)
    return kOrientationAsStored;
  TiffReader tiff{data + kExifHeaderBytes, std::uint64_t{size} - kExifHeaderBytes, false};

  // Header: byte order, 42, offset of IFD0.
  if (!tiff.Has(0, 8)) return kOrientationAsStored;
  if (std::memcmp(tiff.base, "MM", 2) == 0) {
    tiff.bigEndian = true;
  } else if (std::memcmp(tiff.base, "II", 2) != 0) {
    return kOrientationAsStored;
  }
  if (tiff.U16(2) != 42) return kOrientationAsStored;
  const std::uint64_t ifd0 = tiff.U32(4);
  if (ifd0 < 8 || !tiff.Has(ifd0, 2)) return kOrientationAsStored;

  const std::uint64_t count = tiff.U16(ifd0);
  const std::uint64_t entries = ifd0 + 2;
  if (!tiff.Has(entries, count * kEntryBytes)) return kOrientationAsStored;
  // IFD0 is the only directory read; one whose link leads back to itself is
  // a loop all the same, and the whole block is not trusted.
  const std::uint64_t link = entries + count * kEntryBytes;
  if (tiff.Has(link, 4) && tiff.U32(link) == ifd0) return kOrientationAsStored;

  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = entries + i * kEntryBytes;
    if (tiff.U16(entry) != kOrientationTag) continue;
    // One SHORT, held in the entry's own value field.
    if (tiff.U16(entry + 2) != kTypeShort || tiff.U32(entry + 4) != 1) return kOrientationAsStored;
    const unsigned value = tiff.U16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : kOrientationAsStored;
  }
  return kOrientationAsStored;
}

}  // namespace korvane
