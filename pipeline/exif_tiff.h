// The TIFF structure inside an EXIF block, read from an untrusted payload:
// its header, its directories and their entries, every read checked against
// the payload's end. The orientation and the capture date are both found
// through these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// The TIFF structure after the "Exif\0\0" header. Every read is checked against
// its end in 64-bit arithmetic, so no offset or count can wrap.
struct ExifTiff {
  const std::uint8_t* base = nullptr;
  std::uint64_t size = 0;
  bool bigEndian = false;
  std::uint64_t ifd0 = 0;  // where IFD0 starts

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

// The payload of an APP1 segment (or a container's EXIF item) that starts
// "Exif\0\0": false when it does not, or when its TIFF header (byte order,
// 42, IFD0's offset past the header and within the payload) is not sound.
bool OpenExifTiff(const std::uint8_t* data, std::size_t size, ExifTiff* tiff);

// One directory: where its entries start and how many there are.
struct ExifIfd {
  std::uint64_t entries = 0;
  std::uint64_t count = 0;
};

// The directory at `offset`: false when it or its entries pass the end, or
// when its link to the next directory leads back to itself (a loop, and the
// whole block is not trusted).
bool ReadExifIfd(const ExifTiff& tiff, std::uint64_t offset, ExifIfd* ifd);

// The first entry of `tag` in `ifd`: its type, its count and where its value
// lies (in the entry itself when it fits in four bytes). False when there is
// none, or when its value of `count` x `unitBytes` bytes passes the end.
struct ExifEntry {
  unsigned type = 0;
  std::uint32_t count = 0;
  std::uint64_t value = 0;  // the value's offset
};
bool FindExifEntry(const ExifTiff& tiff, const ExifIfd& ifd, unsigned tag, unsigned unitBytes, ExifEntry* entry);

constexpr unsigned kExifTypeAscii = 2;
constexpr unsigned kExifTypeShort = 3;
constexpr unsigned kExifTypeLong = 4;
constexpr unsigned kExifTypeIfd = 13;

}  // namespace korvane
