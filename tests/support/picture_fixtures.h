// PNG and WebP files made in the test (libpng's writer, libwebp's encoder
// wrapped in a container written here), and the pictures the converter must
// make of them, for comparing its outputs with a direct reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

struct PngFixture {
  int width = 13;
  int height = 11;
  int colorType = 2;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  // The samples in the file's depth, row after row (a palette's: indexes).
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> palette;       // RGB triples
  std::vector<std::uint8_t> paletteAlpha;  // tRNS for the first entries
  std::string icc;                         // an iCCP profile
  std::string exif;                        // an eXIf chunk: a bare TIFF structure
};
std::vector<std::uint8_t> MakePng(const PngFixture& fixture);
// A PNG's signature and header declaring `width` x `height` RGB, then the
// first bytes of its pixels.
std::vector<std::uint8_t> MakePngHeaderOnly(std::uint32_t width, std::uint32_t height);

// An animated PNG whose default image (`still`) is not part of the
// animation: its first frame is `frame` (a PNG of the same kind, smaller or
// as large) at `x`, `y` on the canvas.
std::vector<std::uint8_t> MakeApngBehindStill(const std::vector<std::uint8_t>& still,
                                              const std::vector<std::uint8_t>& frame, std::uint32_t x,
                                              std::uint32_t y);

struct WebpFixture {
  int width = 13;
  int height = 11;
  bool lossless = false;
  bool alpha = false;
  std::vector<std::uint8_t> rgba;   // width x height x 4
  std::vector<std::uint8_t> rgba2;  // not empty: an animation whose second frame this is
  std::string icc;                  // an ICCP chunk
  std::string exif;                 // an EXIF chunk, as given
};
// Whether this build can make WebP fixtures: the Windows build has libwebp's
// decoder only, and makes none (MakeWebp gives no bytes).
bool CanMakeWebp();
std::vector<std::uint8_t> MakeWebp(const WebpFixture& fixture);
// What libwebp decodes of the fixture's first picture, RGBA.
std::vector<std::uint8_t> DecodeWebpFirstPicture(const WebpFixture& fixture);

// RGBA or grey + alpha (`channels` colour samples and alpha) over white,
// each sample rounded: the opaque picture.
std::vector<std::uint8_t> OverWhite(const std::vector<std::uint8_t>& pixels, int channels);

// The rounded mean of every N x N box (edge boxes: the pixels there), by
// the definition.
std::vector<std::uint8_t> BoxAverage(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                                     int n);

}  // namespace korvane::testing
