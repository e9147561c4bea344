// What a photo carries besides its pixels and the converter keeps: its EXIF
// orientation (applied to the rows, so the output stands upright), its
// capture date (written into the output in a block of its own) and its ICC
// colour profile (written into the output unchanged when it is one of the
// output's colour space). Nothing else of the source's metadata reaches the
// output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_rows.h"
#include "pipeline/capture_date.h"
#include "pipeline/jpeg_io.h"

namespace korvane {

// Before jpeg_read_header: keep the APP1 (EXIF) and APP2 (ICC) segments.
// No other marker is saved, so a flood of comments costs nothing.
void SaveMetadataMarkers(j_decompress_ptr decoder);

// After jpeg_read_header: the orientation of the first EXIF segment, or
// kOrientationAsStored.
int ReadOrientation(j_decompress_ptr decoder);
// After jpeg_read_header: the capture date of the first EXIF segment, or an
// empty one.
CaptureDate ReadCaptureDate(j_decompress_ptr decoder);
// After jpeg_start_compress, before the profile: the date's own EXIF block;
// nothing for none (null or empty).
void WriteCaptureDate(j_compress_ptr encoder, const CaptureDate* date);

// The source's ICC profile as the library assembles it. Move-only.
class IccProfile {
 public:
  IccProfile() = default;
  ~IccProfile() { Free(); }
  IccProfile(const IccProfile&) = delete;
  IccProfile& operator=(const IccProfile&) = delete;

  // After jpeg_start_decompress. Only a whole ICC profile of the colour
  // space the decoder puts out (RGB for colour, GRAY for grey) is kept. A
  // malformed profile (a chunk missing or twice, counts that disagree, a
  // header that is not a profile's or gives another length) or one of
  // another colour space (grey, CMYK or Lab on colour, RGB on grey) is left
  // out without a word: the file converts as one without a profile and its
  // result line gets no warning.
  void Read(j_decompress_ptr decoder);
  // A profile found in another format's file, kept under the same rules for
  // an output of `outputComponents` (1 grey, 3 colour).
  void Take(const std::uint8_t* data, std::size_t size, int outputComponents);
  // After jpeg_start_compress: writes the profile, if any.
  void Write(j_compress_ptr encoder) const;
  void Free();
  bool empty() const { return data_ == nullptr; }

 private:
  JOCTET* data_ = nullptr;
  unsigned length_ = 0;
};

// Makes the decoded picture (`bytesPerPixel` 1 or 3) upright for
// `orientation`. The quarter-turned orientations take one more picture of
// the decoded size while they turn; the flips work in place. False when
// that picture could not be had (the rows are then as decoded).
bool TurnUpright(ImageRows& image, int orientation, std::uint32_t& width, std::uint32_t& height,
                 int bytesPerPixel);

}  // namespace korvane
