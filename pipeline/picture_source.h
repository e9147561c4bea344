// What the decoders of the formats besides JPEG share: the facts a source's
// header gives before any pixel is decoded, the format its first bytes tell,
// and the compositing of transparent pixels over white.
//
// Each format is one move-only class of the same shape:
//   bool Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes,
//             PictureFacts* facts, std::string* error);
//   bool Decode(std::uint8_t* const* rows, std::string* error);
// Open reads the header only and fills the facts; Decode fills the caller's
// facts.width x facts.height rows of (gray ? 1 : 3) bytes a pixel, 8 bits a
// sample (more bits rounded), alpha composited over white, the first frame
// or primary image. `data` stays the caller's and lives until the last call.
// Errors are UTF-8 text for the report line; nothing is thrown out. A
// source that refuses a picture for its size (past maxPictureBytes) leaves
// that size in the facts, and the converter gives its memory text.
#pragma once

#include <cstddef>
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

enum class PictureFormat { kNone, kJpeg, kPng, kWebp, kHeif };

// How many first bytes SniffFormat looks at, at most.
constexpr std::size_t kSniffBytes = 32;

// The format the first bytes of a file tell: JPEG (SOI), PNG (its
// signature), WebP (RIFF....WEBP), HEIF or AVIF (an ftyp box whose major or
// compatible brands name one), or none.
PictureFormat SniffFormat(const std::uint8_t* data, std::size_t size);

// The report's words for a file whose content is none of the formats.
constexpr char kNotAPictureText[] = "Not a JPEG, PNG, WebP, HEIF or AVIF file";

// `width` pixels of `channels` colour samples followed by one alpha sample
// (`in`) become `channels` samples over white (`out`), rounded; `out` may be
// `in`, each pixel's output landing at or before its input.
void CompositeOverWhite(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, int channels);

// An EXIF payload as the pictures carry it, a bare TIFF structure or one
// already headed "Exif\0\0", as "Exif\0\0" + TIFF. False when the memory
// cannot be had.
bool TakeExifPayload(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* exif);

}  // namespace korvane
