// What the decoders of the formats besides JPEG share besides their facts
// (picture_source.h): the format a file's first bytes tell, the compositing
// of transparent pixels over white and the EXIF payload's form.
//
// Each format is one move-only class of the same shape:
//   bool Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes,
//             PictureFacts* facts, std::string* error);
//   bool Decode(std::uint8_t* const* rows, std::string* error);
// Open reads the header only and fills the facts; Decode fills the caller's
// facts.width x facts.height rows of (gray ? 1 : 3) bytes a pixel, 8 bits a
// sample (more bits rounded), alpha composited over white, the first frame
// or primary image. `data` stays the caller's and lives until the last call.
// Errors are UTF-8 text for the report line; nothing is thrown out. Open
// may instead return an enum with kOk, kTooLarge (the declared size passes
// maxPictureBytes: nothing decoded) and kFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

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
