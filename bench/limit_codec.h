// The library calls the benchmarks share (the in-process limits of
// pipeline_bench and batch_limit, and effects_bench's decode): a whole file
// read into memory, a decoder started on it at 1/N, and an encoder into
// memory started with the library's defaults at a baseline quality. Fatal library errors end the process, as they do in
// the library's own tools.
#pragma once

#include <cstddef>
#include <cstdio>  // jpeglib.h wants FILE and size_t declared first
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace korvane::bench {

// The whole file; empty when it cannot be read.
inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// jpeg_start_decompress done: output_width/height/components are known.
// Scaled by numerator/denominator (1/N, or M/8 before a resize).
inline void StartDecoder(jpeg_decompress_struct& d, jpeg_error_mgr& err, const std::vector<unsigned char>& file,
                         unsigned denominator, unsigned numerator = 1) {
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.scale_num = numerator;
  d.scale_denom = denominator;
  jpeg_start_decompress(&d);
}

// jpeg_start_compress done for a width x height picture of `components`
// samples a pixel in `space`; the output lands in *out (freed with free()).
inline void StartEncoder(jpeg_compress_struct& c, jpeg_error_mgr& err, JDIMENSION width, JDIMENSION height,
                         int components, J_COLOR_SPACE space, int quality, unsigned char** out,
                         unsigned long* outSize) {
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, out, outSize);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
}

// The same in the decoder's colour space.
inline void StartEncoder(jpeg_compress_struct& c, jpeg_error_mgr& err, const jpeg_decompress_struct& d,
                         JDIMENSION width, JDIMENSION height, int quality, unsigned char** out,
                         unsigned long* outSize) {
  StartEncoder(c, err, width, height, d.output_components, d.out_color_space, quality, out, outSize);
}

}  // namespace korvane::bench
