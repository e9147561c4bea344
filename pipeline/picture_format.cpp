#include "pipeline/picture_format.h"

#include <cstring>
#include <new>

namespace korvane {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The brands of the image files HEIF and AVIF make (still pictures and
// sequences alike); a video-only ftyp names none of them.
bool IsHeifBrand(const std::uint8_t* brand) {
  static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs",
                                        "mif1", "msf1", "mif2", "avif", "avis", "avio"};
  for (const char* b : kBrands)
    if (std::memcmp(brand, b, 4) == 0) return true;
  return false;
}

// An ftyp box at the start: its size (big-endian), "ftyp", the major brand,
// the minor version, then compatible brands up to the box's end.
bool IsHeif(const std::uint8_t* data, std::size_t size) {
  if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  const std::uint32_t box = std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                            std::uint32_t{data[2]} << 8 | data[3];
  if (box < 16) return false;
  if (IsHeifBrand(data + 8)) return true;
  const std::size_t end = box < size ? box : size;
  for (std::size_t at = 16; at + 4 <= end; at += 4)
    if (IsHeifBrand(data + at)) return true;
  return false;
}

}  // namespace

PictureFormat SniffFormat(const std::uint8_t* data, std::size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return PictureFormat::kJpeg;
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return PictureFormat::kPng;
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    return PictureFormat::kWebp;
  if (IsHeif(data, size)) return PictureFormat::kHeif;
  return PictureFormat::kNone;
}

void CompositeOverWhite(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, int channels) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const unsigned alpha = in[channels];
    for (int c = 0; c < channels; ++c) {
      // v a + 255 (255 - a), divided by 255 and rounded, exactly.
      const unsigned t = in[c] * alpha + 255 * (255 - alpha) + 128;
      out[c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
    }
    in += channels + 1;
    out += channels;
  }
}

bool TakeExifPayload(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* exif) {
  static const std::uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  try {
    exif->clear();
    if (size < 6 || std::memcmp(data, kHeader, 6) != 0) exif->assign(kHeader, kHeader + 6);
    exif->insert(exif->end(), data, data + size);
    return true;
  } catch (const std::bad_alloc&) {
    exif->clear();
    return false;
  }
}

}  // namespace korvane
