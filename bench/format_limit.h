// The in-process limit of a HEIF or PNG conversion at 1/1, for
// pipeline_bench: the file read whole, the library's own decode into 8-bit
// RGB rows, then the JPEG encode of those rows in one call and the output
// written in one go; nothing else. False when the library refuses the file
// (these benchmarks' inputs are RGB without alpha).
#pragma once

#include <libheif/heif.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/limit_codec.h"

namespace korvane::bench {

// Encodes `height` RGB rows at `quality` and writes them to `out`.
inline void EncodeRgbRows(const std::vector<JSAMPROW>& rows, JDIMENSION width, int quality, const std::string& out) {
  jpeg_error_mgr err;
  jpeg_compress_struct c;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  const auto height = static_cast<JDIMENSION>(rows.size());
  StartEncoder(c, err, width, height, 3, JCS_RGB, quality, &mem, &memSize);
  jpeg_write_scanlines(&c, const_cast<JSAMPARRAY>(rows.data()), height);
  jpeg_finish_compress(&c);
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<char*>(mem), static_cast<std::streamsize>(memSize));
  std::free(mem);
  jpeg_destroy_compress(&c);
}

// libheif's primary image decoded to interleaved RGB, encoded from its own
// plane. Its tiles decode on one thread, as a conversion's do: a batch gives
// each core a file.
inline bool HeifLimit(const std::string& source, int quality, const std::string& out) {
  const std::vector<unsigned char> file = ReadWholeFile(source);
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
  heif_context_set_max_decoding_threads(context.get(), 1);
  heif_image_handle* handle = nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr).code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
    return false;
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> owned(handle, heif_image_handle_release);
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code != heif_error_Ok)
    return false;
  std::unique_ptr<heif_image, void (*)(const heif_image*)> image(decoded, heif_image_release);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(heif_image_get_height(decoded, heif_channel_interleaved)));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<JSAMPROW>(plane + y * stride);
  EncodeRgbRows(rows, static_cast<JDIMENSION>(width), quality, out);
  return true;
}

// libpng's read of an 8-bit RGB PNG into one buffer, from memory.
inline bool PngLimit(const std::string& source, int quality, const std::string& out) {
  struct Reader {
    const std::vector<unsigned char>* file;
    std::size_t at;
  };
  const std::vector<unsigned char> file = ReadWholeFile(source);
  Reader reader{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::unique_ptr<unsigned char[]> pixels;
  std::vector<JSAMPROW> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (length > r->file->size() - r->at) png_error(p, "truncated");
    std::memcpy(data, r->file->data() + r->at, length);
    r->at += length;
  });
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) png_error(png, "not RGB");
  pixels.reset(new unsigned char[std::size_t(width) * 3 * height]);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + std::size_t(y) * width * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  EncodeRgbRows(rows, width, quality, out);
  return true;
}

}  // namespace korvane::bench
