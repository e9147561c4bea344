// The resize alone, on a binary PPM (colour) or PGM (grey) file, for
// bench/psnr.sh: resize_ppm IN OUT WIDTH HEIGHT. The margin of the DCT
// scaling is measured with it on djpeg's scaled decodes; resize_ppm --eighths
// SIDE TARGET prints the eighths the converter decodes at.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/resize.h"

namespace {

// Pixels packed row after row, width * channels bytes each, with no padding between rows.
struct Netpbm {
  int channels = 0;
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> bytes;
  // The pointers point into bytes, so they must be taken after bytes has its final size.
  std::vector<unsigned char*> Rows() {
    std::vector<unsigned char*> rows(height);
    for (unsigned y = 0; y < height; ++y) rows[y] = bytes.data() + std::size_t{y} * width * channels;
    return rows;
  }
};

bool Read(const char* path, Netpbm& image) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char kind = 0;
  unsigned maxval = 0;
  // Accepts only P5 or P6 with maxval 255, each field separated by whitespace. The fgetc eats the
  // one whitespace byte after maxval, so the pixel data starts right after it.
  bool ok = std::fscanf(f, "P%c %u %u %u", &kind, &image.width, &image.height, &maxval) == 4 &&
            (kind == '5' || kind == '6') && maxval == 255 && std::fgetc(f) != EOF;
  if (ok) {
    image.channels = kind == '6' ? 3 : 1;
    image.bytes.resize(std::size_t{image.width} * image.height * image.channels);
    // A file shorter than width * height * channels bytes fails.
    ok = std::fread(image.bytes.data(), 1, image.bytes.size(), f) == image.bytes.size();
  }
  std::fclose(f);
  return ok;
}

bool Write(const char* path, const Netpbm& image) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  // P6 for three channels, P5 otherwise.
  std::fprintf(f, "P%c\n%u %u\n255\n", image.channels == 3 ? '6' : '5', image.width, image.height);
  const bool ok = std::fwrite(image.bytes.data(), 1, image.bytes.size(), f) == image.bytes.size();
  // fclose is checked too, because buffered bytes may fail to reach the file only on close.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // --eighths prints ShrinkOnLoadEighths for SIDE and TARGET and exits with 0.
  if (argc == 4 && std::string(argv[1]) == "--eighths") {
    std::printf("%d\n", korvane::ShrinkOnLoadEighths(static_cast<std::uint32_t>(std::atoi(argv[2])),
                                                     static_cast<std::uint32_t>(std::atoi(argv[3]))));
    return 0;
  }
  // Exit status 2 for a usage error, and 1 for a file or resize failure.
  if (argc != 5) {
    std::fprintf(stderr, "usage: resize_ppm IN OUT WIDTH HEIGHT | --eighths SIDE TARGET\n");
    return 2;
  }
  Netpbm in;
  if (!Read(argv[1], in)) {
    std::fprintf(stderr, "resize_ppm: cannot read %s\n", argv[1]);
    return 1;
  }
  Netpbm out;
  out.channels = in.channels;
  // The target size is taken as given, with no proportion kept. atoi gives 0 for text that is not
  // a number.
  out.width = static_cast<unsigned>(std::atoi(argv[3]));
  out.height = static_cast<unsigned>(std::atoi(argv[4]));
  out.bytes.resize(std::size_t{out.width} * out.height * out.channels);
  const auto inRows = in.Rows();
  const auto outRows = out.Rows();
  // A failed resize and a failed write give the same message.
  if (!korvane::Resize(inRows.data(), in.width, in.height, in.channels, outRows.data(), out.width, out.height) ||
      !Write(argv[2], out)) {
    std::fprintf(stderr, "resize_ppm: cannot resize into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
