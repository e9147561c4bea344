// What a decoder for a format besides JPEG tells the converter about a
// picture before it decodes a pixel: the size it will fill, its colour model
// and what the output keeps of its metadata.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/exif_orientation.h"

namespace korvane {

struct PictureFacts {
  std::uint32_t width = 0, height = 0;      // the picture the decoder gives at full size, container turns applied
  bool gray = false;                        // one channel source (grey, grey + alpha, monochrome)
  int orientation = kOrientationAsStored;   // an EXIF orientation still to apply (PNG eXIf, WebP EXIF); HEIF: always as stored
  std::vector<std::uint8_t> icc;            // the profile to carry, as found (or made from nclx); empty: none
  std::vector<std::uint8_t> exif;           // an APP1-style payload, "Exif\0\0" + TIFF, for the capture date; may be empty
  std::uint64_t decoderBytes = 0;           // what the library holds while decoding, besides the rows it fills
};

}  // namespace korvane
