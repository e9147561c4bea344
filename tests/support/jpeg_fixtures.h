// Small JPEGs made in the test, decoding an output back for inspection, and
// where the samples and the reference outputs are.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include <jpeglib.h>

// The fixtures are written to files and read back: their helpers come along.
#include "support/files.h"
#include "support/utf16_text.h"

namespace korvane::testing {

struct FixtureOptions {
  int width = 64;
  int height = 48;
  J_COLOR_SPACE input = JCS_RGB;       // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // colour space in the file; UNKNOWN = the library's default
  bool adobeMarker = true;             // for CMYK/YCCK: write the Adobe marker
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;
  int quality = 90;
  // Pixels: a smooth gradient unless `fill` is set (then every pixel is it).
  bool useFill = false;
  std::uint8_t fill[4] = {0, 0, 0, 0};
  // Or noise from this seed (when not 0): a photo that no file-size limit
  // below its full size fits at quality 100.
  std::uint32_t noiseSeed = 0;
  // Or the pixels themselves, width x height x the input's components.
  std::vector<std::uint8_t> pixels;
  // Extra markers written after the JFIF header: (code, payload).
  std::vector<std::pair<int, std::string>> markers;
};

std::vector<std::uint8_t> MakeJpeg(const FixtureOptions& options);
// `count` copies of one gradient photo of `width` x `height` in `folder`,
// named "00.jpg", "01.jpg", ...: their paths in that order, or none when one
// could not be written.
std::vector<std::u16string> WriteJpegCopies(const ScratchFolder& folder, int count, int width, int height);

// The payload of an EXIF APP1 segment ("Exif\0\0", a TIFF header, IFD0 with
// one orientation entry). The fields past `bigEndian` spoil it for hostile
// files; as they stand they give a well-formed block.
struct ExifOptions {
  unsigned orientation = 6;
  bool bigEndian = true;
  unsigned type = 3;                 // SHORT
  std::uint32_t count = 1;
  std::uint32_t ifd0Offset = 8;      // from the TIFF header
  unsigned entryCount = 1;           // the count written; only one entry follows
  std::uint32_t nextIfd = 0;         // IFD0's link to the next directory
  std::size_t cutTo = 0;             // not 0: the payload ends after this many bytes
};
std::string MakeExifSegment(const ExifOptions& options);
// An ICC profile as APP2 "ICC_PROFILE" chunks of at most `chunkBytes` bytes.
std::vector<std::pair<int, std::string>> MakeIccChunks(const std::string& profile, std::size_t chunkBytes);

struct DecodedJpeg {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  int components = 0;
  J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
  bool progressive = false;
  std::vector<std::uint8_t> pixels;      // width x height x components
  std::vector<int> markerCodes;          // every marker other than SOI/EOI/SOF/DHT/DQT/SOS
  std::string iccProfile;                // as the library assembles it; empty when none or malformed
  std::vector<std::vector<unsigned>> quantTables;
};

// At 1/`scaleDenom` of its size (the DCT scaling: 1, 2, 4 or 8).
DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes, unsigned scaleDenom = 1);

std::u16string SamplePath(const char* fileName);
std::u16string ReferencePath(const std::string& fileName);

}  // namespace korvane::testing
