/*
 * Reads the TIFF structure in an EXIF payload. OpenExifTiff checks the "Exif\0\0" header, the
 * byte-order mark and 42, then finds IFD0. ReadExifIfd checks that a directory's entry list lies
 * within the payload. FindExifEntry returns a tag's first entry and where its value lies. Callers
 * chain them in that order, passing along the ExifTiff that OpenExifTiff filled.
 */
#include "pipeline/exif_tiff.h"

#include <cstring>

namespace korvane {
namespace {

constexpr std::uint64_t kExifHeaderBytes = 6;  // "Exif\0\0"
constexpr std::uint64_t kTiffHeaderBytes = 8;  // byte order, 42, IFD0's offset
constexpr std::uint64_t kEntryBytes = 12;      // tag, type, count, value

}  // namespace

bool OpenExifTiff(const std::uint8_t* data, std::size_t size, ExifTiff* tiff) {
  if (data == nullptr || size < kExifHeaderBytes || std::memcmp(data, "Exif\0\0", kExifHeaderBytes) != 0)
    return false;
  ExifTiff t;
  t.base = data + kExifHeaderBytes;
  // Offsets from here on count from the TIFF header, not from `data`.
  t.size = std::uint64_t{size} - kExifHeaderBytes;
  if (!t.Has(0, kTiffHeaderBytes)) return false;
  if (std::memcmp(t.base, "MM", 2) == 0) {
    t.bigEndian = true;
  } else if (std::memcmp(t.base, "II", 2) != 0) {
    return false;
  }
  if (t.U16(2) != 42) return false;
  t.ifd0 = t.U32(4);
  if (t.ifd0 < kTiffHeaderBytes || !t.Has(t.ifd0, 2)) return false;
  *tiff = t;
  return true;
}

bool ReadExifIfd(const ExifTiff& tiff, std::uint64_t offset, ExifIfd* ifd) {
  if (offset < kTiffHeaderBytes || !tiff.Has(offset, 2)) return false;
  const std::uint64_t count = tiff.U16(offset);
  const std::uint64_t entries = offset + 2;
  // count is at most 65535, so count * 12 cannot wrap; three entries need 36 bytes.
  if (!tiff.Has(entries, count * kEntryBytes)) return false;
  const std::uint64_t link = entries + count * kEntryBytes;
  // A link past the end is allowed; only one pointing back here fails.
  if (tiff.Has(link, 4) && tiff.U32(link) == offset) return false;
  ifd->entries = entries;
  ifd->count = count;
  return true;
}

bool FindExifEntry(const ExifTiff& tiff, const ExifIfd& ifd, unsigned tag, unsigned unitBytes, ExifEntry* entry) {
  for (std::uint64_t i = 0; i < ifd.count; ++i) {
    const std::uint64_t at = ifd.entries + i * kEntryBytes;
    // ReadExifIfd already checked every entry's bytes, so these reads stay in bounds.
    if (tiff.U16(at) != tag) continue;
    // The first entry of the tag decides.
    ExifEntry e;
    e.type = tiff.U16(at + 2);
    e.count = tiff.U32(at + 4);
    const std::uint64_t bytes = std::uint64_t{e.count} * unitBytes;
    // Three SHORTs with unitBytes 2 take 6 bytes, so their offset is read from at + 8.
    e.value = bytes <= 4 ? at + 8 : tiff.U32(at + 8);
    if (!tiff.Has(e.value, bytes)) return false;
    *entry = e;
    return true;
  }
  return false;
}

}  // namespace korvane
