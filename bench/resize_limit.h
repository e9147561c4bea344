// The long edge's part of the in-process limits (pipeline_bench and
// batch_limit): the decode at the eighths the converter picks, read whole
// into one buffer, and the converter's resize call into a second.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/limit_codec.h"
#include "image/resize.h"
#include "settings/output_size.h"

namespace korvane::bench {

struct Resized {
  std::vector<unsigned char> pixels;
  std::vector<JSAMPROW> rows;
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  bool ok = false;  // false: the resize had no memory
};

// `longEdge` pixels on the long side (never enlarged), the other side in
// proportion, rounded, sized and scaled as the converter does it. `d` is
// left after its last scanline, for the encoder's colour space and
// jpeg_finish_decompress.
inline Resized DecodeToLongEdge(jpeg_decompress_struct& d, jpeg_error_mgr& err, const std::vector<unsigned char>& file,
                                std::uint32_t longEdge) {
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  const JDIMENSION w = d.image_width, h = d.image_height;
  jpeg_destroy_decompress(&d);
  OutputSettings asked;
  asked.sizeMode = kSizeLongEdge;
  asked.longEdge = static_cast<std::int32_t>(longEdge);
  const PixelSize size = AskedOutputSize({w, h}, asked);
  Resized r;
  r.width = size.width;
  r.height = size.height;

  const int eighths = std::max(ShrinkOnLoadEighths(w, size.width), ShrinkOnLoadEighths(h, size.height));
  StartDecoder(d, err, file, 8, static_cast<unsigned>(eighths));
  const int components = d.output_components;
  const std::size_t stride = std::size_t(d.output_width) * components;
  std::vector<unsigned char> decoded(stride * d.output_height);
  std::vector<JSAMPROW> decodedRows(d.output_height);
  for (JDIMENSION y = 0; y < d.output_height; ++y) decodedRows[y] = decoded.data() + y * stride;
  while (d.output_scanline < d.output_height)
    jpeg_read_scanlines(&d, decodedRows.data() + d.output_scanline, d.output_height - d.output_scanline);
  r.pixels.resize(std::size_t(r.width) * r.height * components);
  r.rows.resize(r.height);
  for (JDIMENSION y = 0; y < r.height; ++y) r.rows[y] = r.pixels.data() + std::size_t(y) * r.width * components;
  r.ok = Resize(decodedRows.data(), d.output_width, d.output_height, components, r.rows.data(), r.width, r.height);
  return r;
}

}  // namespace korvane::bench
