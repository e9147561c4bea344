/*
 * Carries a JPEG source's EXIF orientation, capture date and ICC profile through libjpeg.
 * SaveMetadataMarkers must run before the header is read, because ReadOrientation and
 * ReadCaptureDate search only the APP1 segments it has the decoder keep. IccProfile owns one
 * malloc'd buffer, filled by Read from the decoder or by Take from another format's bytes, and
 * kept only when IsProfileOfOutput accepts its header; Write hands it to the encoder. TurnUpright
 * flips rows for orientations 2 to 4 and builds a new picture for the orientations that swap
 * sides.
 */
#include "pipeline/photo_metadata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pipeline/exif_orientation.h"
#include "image/rotate.h"

namespace korvane {
namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;
// The length limit for jpeg_save_markers, above any segment's size, so each segment is kept whole.
constexpr unsigned kWholeSegment = 0xFFFF;

void IgnoreMessage(j_common_ptr, int) {}

// The profile header: its length (big-endian) at 0, the data colour space at
// 16, the signature "acsp" at 36, 128 bytes in all.
constexpr unsigned kIccHeaderBytes = 128;
// What the APP2 chunks can carry at most: 255 of them.
constexpr std::size_t kWholeProfileBytes = 255 * (65533 - 14);

bool IsProfileOfOutput(const JOCTET* data, unsigned length, int outputComponents) {
  // Below 128 bytes, the header fields at 16 and 36 are not all there to read.
  if (length < kIccHeaderBytes) return false;
  const std::uint32_t declared = std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                                 std::uint32_t{data[2]} << 8 | data[3];
  // Any component count other than 1 or 3 gives no colour space, so every profile is rejected.
  const char* space = outputComponents == 1 ? "GRAY" : outputComponents == 3 ? "RGB " : nullptr;
  // The header's length must match the bytes held exactly, so a cut or padded profile is refused.
  return declared == length && std::memcmp(data + 36, "acsp", 4) == 0 && space != nullptr &&
         std::memcmp(data + 16, space, 4) == 0;
}

// Mirrors every row left to right where it lies.
void MirrorRowsInPlace(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, int bytesPerPixel) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* left = rows[y];
    std::uint8_t* right = rows[y] + std::size_t{width} * static_cast<std::size_t>(bytesPerPixel);
    // Swaps the outermost pixels and moves inward until fewer than two remain. At width 5, pixels
    // 0↔4 and 1↔3 swap, and pixel 2 stays.
    while (right - left >= 2 * bytesPerPixel) {
      right -= bytesPerPixel;
      std::swap_ranges(left, left + bytesPerPixel, right);
      left += bytesPerPixel;
    }
  }
}

// The first EXIF segment decides, as a reader of the file would take it.
jpeg_saved_marker_ptr FirstExifSegment(j_decompress_ptr decoder) {
  for (jpeg_saved_marker_ptr m = decoder->marker_list; m != nullptr; m = m->next)
    if (m->marker == kExifMarker && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) return m;
  return nullptr;
}

}  // namespace

void SaveMetadataMarkers(j_decompress_ptr decoder) {
  jpeg_save_markers(decoder, kExifMarker, kWholeSegment);
  jpeg_save_markers(decoder, kIccMarker, kWholeSegment);
}

int ReadOrientation(j_decompress_ptr decoder) {
  const jpeg_saved_marker_ptr exif = FirstExifSegment(decoder);
  return exif != nullptr ? ParseExifOrientation(exif->data, exif->data_length) : kOrientationAsStored;
}

CaptureDate ReadCaptureDate(j_decompress_ptr decoder) {
  CaptureDate date;
  const jpeg_saved_marker_ptr exif = FirstExifSegment(decoder);
  if (exif != nullptr) ParseExifCaptureDate(exif->data, exif->data_length, &date);
  return date;
}

void WriteCaptureDate(j_compress_ptr encoder, const CaptureDate* date) {
  if (date == nullptr) return;
  // The block is sized for the largest date block; a zero length writes no marker.
  std::uint8_t block[kCaptureDateBlockBytes];
  const std::size_t length = MakeCaptureDateBlock(*date, block);
  if (length != 0) jpeg_write_marker(encoder, kExifMarker, block, static_cast<unsigned>(length));
}

void IccProfile::Read(j_decompress_ptr decoder) {
  Free();
  // The library warns about a malformed profile; here that is no news.
  jpeg_error_mgr* err = decoder->err;
  // The handler is restored right after the call, so only this read is silenced.
  const auto emit = err->emit_message;
  err->emit_message = IgnoreMessage;
  JOCTET* data = nullptr;
  unsigned length = 0;
  const bool read = jpeg_read_icc_profile(decoder, &data, &length) != 0;
  err->emit_message = emit;
  // A failed read may leave data null; free of null does nothing, and a refused profile's buffer
  // is freed here.
  if (read && data != nullptr && IsProfileOfOutput(data, length, decoder->out_color_components)) {
    data_ = data;
    length_ = length;
  } else {
    std::free(data);
  }
}

void IccProfile::Take(const std::uint8_t* data, std::size_t size, int outputComponents) {
  Free();
  // Checking the limit first keeps the cast to unsigned from wrapping.
  if (size > kWholeProfileBytes || !IsProfileOfOutput(data, static_cast<unsigned>(size), outputComponents)) return;
  data_ = static_cast<JOCTET*>(std::malloc(size));
  // Free has already left the object empty, so a failed allocation just means no profile.
  if (data_ == nullptr) return;  // converts as one without a profile
  std::memcpy(data_, data, size);
  length_ = static_cast<unsigned>(size);
}

void IccProfile::Write(j_compress_ptr encoder) const {
  if (data_ != nullptr) jpeg_write_icc_profile(encoder, data_, length_);
}

void IccProfile::Free() {
  // Take allocates with malloc as well, so one free suits both sources.
  std::free(data_);  // the library allocates it with malloc
  data_ = nullptr;
  length_ = 0;
}

bool TurnUpright(ImageRows& image, int orientation, std::uint32_t& width, std::uint32_t& height,
                 int bytesPerPixel) {
  std::uint8_t** rows = image.rows();
  switch (orientation) {
    case 2:  // mirror left-right
      MirrorRowsInPlace(rows, width, height, bytesPerPixel);
      return true;
    case 3:  // half turn: the rows in reverse order, each mirrored
      // Reversing the row order and mirroring each row gives the half turn.
      std::reverse(rows, rows + height);
      MirrorRowsInPlace(rows, width, height, bytesPerPixel);
      return true;
    case 4:  // mirror top-bottom
      std::reverse(rows, rows + height);
      return true;
    default:
      break;
  }
  // Orientations that neither flip nor swap sides leave the rows as they are.
  if (!OrientationSwapsSides(orientation)) return true;

  ImageRows upright;
  // On failure nothing has been touched, so the rows stay as decoded.
  if (upright.Allocate(height, width, bytesPerPixel) != RowAllocation::kAllocated) return false;
  OrientRows(orientation, bytesPerPixel == 1, upright.rows(), rows, static_cast<int>(width),
             static_cast<int>(height));
  // The turned picture replaces the source, and the sides are swapped for the caller: 4000×3000
  // becomes 3000×4000.
  image = static_cast<ImageRows&&>(upright);
  std::swap(width, height);
  return true;
}

}  // namespace korvane
