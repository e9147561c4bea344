/*
 * Builds JPEG fixtures in memory with libjpeg and decodes outputs back for inspection. MakeJpeg
 * fills pixels from FixtureOptions (a gradient, a fill, noise or given pixels) and compresses
 * them. MakeExifSegment and MakeIccChunks build marker payloads for FixtureOptions::markers.
 * DecodeJpeg reads back the markers, ICC profile, quant tables and pixels. Both codec paths
 * replace libjpeg's error exit with a longjmp back into the function, so a library error yields an
 * empty or not-ok result.
 */
#include "support/jpeg_fixtures.h"

#include <csetjmp>
#include <cstdlib>

#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane::testing {
namespace {

// pub must stay first because libjpeg hands back only the jpeg_error_mgr pointer, and ExitToTest
// casts it to the whole struct.
struct TestErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump so that DecodeJpeg can copy it into DecodedJpeg::error.
void ExitToTest(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TestErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Drops libjpeg's warnings and trace messages while decoding.
void Quiet(j_common_ptr, int) {}

}  // namespace

std::vector<std::u16string> WriteJpegCopies(const ScratchFolder& folder, int count, int width, int height) {
  FixtureOptions o;
  o.width = width;
  o.height = height;
  const std::vector<std::uint8_t> jpeg = MakeJpeg(o);
  std::vector<std::u16string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(folder.File(ZeroPadded(i, 2) + u".jpg"));
    // On the first failed write the function returns an empty list, dropping the paths already
    // written.
    if (!WriteBytes(paths.back(), jpeg)) return {};
  }
  return paths;
}

std::vector<std::uint8_t> MakeJpeg(const FixtureOptions& o) {
  // The component count follows the input colour space: 1 for grayscale, 4 for CMYK, otherwise 3.
  const int comps = o.input == JCS_GRAYSCALE ? 1 : o.input == JCS_CMYK ? 4 : 3;
  std::vector<std::uint8_t> pixels(std::size_t(o.width) * o.height * comps);
  for (int y = 0; y < o.height; ++y)
    for (int x = 0; x < o.width; ++x)
      for (int k = 0; k < comps; ++k) {
        const std::size_t i = (std::size_t(y) * o.width + x) * comps + k;
        // The divisors are held at least 1 for one-pixel sides. Channel 0 ramps along x, channel 1
        // along y, channel 2 along the diagonal, and channel 3 is a flat 60. For example, width 64
        // at x=63 gives 63*255/63 = 255.
        const int wx = o.width > 1 ? o.width - 1 : 1, hy = o.height > 1 ? o.height - 1 : 1;
        const int ramp = k == 0 ? x * 255 / wx : k == 1 ? y * 255 / hy : k == 2 ? (x + y) * 255 / (wx + hy) : 60;
        pixels[i] = o.useFill ? o.fill[k] : static_cast<std::uint8_t>(ramp);
      }
  std::uint32_t noise = o.noiseSeed;
  // Noise overwrites the gradient or fill with one linear congruential step per byte, keeping the
  // top byte of each step.
  if (noise != 0)
    for (std::uint8_t& v : pixels) v = static_cast<std::uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
  // Given pixels replace everything above, and rows are taken from them directly, so their size
  // must be width x height x components.
  if (!o.pixels.empty()) pixels = o.pixels;

  jpeg_compress_struct cinfo{};
  TestErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitToTest;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // setjmp returns nonzero when ExitToTest jumps back. The compressor is then destroyed and any
  // partial output freed, giving an empty vector.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return {};
  }
  jpeg_create_compress(&cinfo);
  // The memory destination allocates the output buffer itself, which is copied and then released
  // with free.
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = static_cast<JDIMENSION>(o.width);
  cinfo.image_height = static_cast<JDIMENSION>(o.height);
  cinfo.input_components = comps;
  cinfo.in_color_space = o.input;
  // jpeg_set_defaults reads in_color_space and resets the parameters, so it comes after the colour
  // space is set and before the colour space, quality and progression calls.
  jpeg_set_defaults(&cinfo);
  if (o.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, o.stored);
  if (comps == 4) cinfo.write_Adobe_marker = o.adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, o.quality, TRUE);
  if (o.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = o.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = o.restartRows;
  jpeg_start_compress(&cinfo, TRUE);
  // The markers go after jpeg_start_compress, which writes SOI and the JFIF header, and before the
  // first scanline.
  for (const auto& m : o.markers)
    jpeg_write_marker(&cinfo, m.first, reinterpret_cast<const JOCTET*>(m.second.data()),
                      static_cast<unsigned>(m.second.size()));
  std::vector<JSAMPROW> rows(o.height);
  for (int y = 0; y < o.height; ++y) rows[y] = pixels.data() + std::size_t(y) * o.width * comps;
  jpeg_write_scanlines(&cinfo, rows.data(), static_cast<JDIMENSION>(o.height));
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

std::string MakeExifSegment(const ExifOptions& o) {
  std::string tiff;
  auto put16 = [&](unsigned v) {
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    o.bigEndian ? tiff.append({b[0], b[1]}) : tiff.append({b[1], b[0]});
  };
  auto put32 = [&](std::uint32_t v) {
    if (o.bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  // The byte-order mark comes first, then 42 and the offset to IFD0. put16 and put32 follow the
  // chosen order, so the same values serve both endiannesses.
  tiff += o.bigEndian ? "MM" : "II";
  put16(42);
  put32(o.ifd0Offset);
  put16(o.entryCount);
  put16(0x0112);
  put16(o.type);
  put32(o.count);
  // The SHORT value fills the first two bytes of the four-byte value field, and the rest is padded
  // with 0.
  put16(o.orientation);
  put16(0);
  put32(o.nextIfd);
  std::string segment = std::string("Exif\0\0", 6) + tiff;
  // cutTo truncates only when it is shorter than the segment. For example, 10 keeps the 6-byte
  // identifier plus the first four TIFF bytes.
  if (o.cutTo != 0 && o.cutTo < segment.size()) segment.resize(o.cutTo);
  return segment;
}

std::vector<std::pair<int, std::string>> MakeIccChunks(const std::string& profile, std::size_t chunkBytes) {
  // Chunk count is a ceiling division: a 1000-byte profile in 400-byte chunks makes 3, the last
  // holding 200 bytes. Each payload is the 12-byte identifier, a 1-based sequence number and the
  // total count, then its slice.
  const std::size_t count = (profile.size() + chunkBytes - 1) / chunkBytes;
  std::vector<std::pair<int, std::string>> chunks;
  for (std::size_t i = 0; i < count; ++i) {
    std::string payload("ICC_PROFILE\0", 12);
    payload += static_cast<char>(i + 1);
    payload += static_cast<char>(count);
    payload += profile.substr(i * chunkBytes, chunkBytes);
    chunks.emplace_back(JPEG_APP0 + 2, payload);
  }
  return chunks;
}

DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes, unsigned scaleDenom) {
  DecodedJpeg d;
  jpeg_decompress_struct cinfo{};
  TestErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitToTest;
  err.pub.emit_message = Quiet;
  if (setjmp(err.jump)) {
    d.ok = false;
    d.error = err.message;
    jpeg_destroy_decompress(&cinfo);
    return d;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // The APPn and COM markers must be marked for saving before the header is read. Otherwise they
  // would be skipped, leaving markerCodes empty and the ICC read with nothing to assemble.
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next)
    d.markerCodes.push_back(m->marker);
  JOCTET* icc = nullptr;
  unsigned iccLength = 0;
  // jpeg_read_icc_profile allocates icc with malloc. It is freed afterwards even when no profile
  // was found and icc is still null.
  if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength)) d.iccProfile.assign(reinterpret_cast<char*>(icc), iccLength);
  std::free(icc);
  // Only the table slots the header defined are copied, DCTSIZE2 values each.
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (cinfo.quant_tbl_ptrs[t] == nullptr) continue;
    d.quantTables.emplace_back(cinfo.quant_tbl_ptrs[t]->quantval, cinfo.quant_tbl_ptrs[t]->quantval + DCTSIZE2);
  }
  d.colorSpace = cinfo.jpeg_color_space;
  d.progressive = cinfo.progressive_mode != 0;
  // The scale is set after the header read and before start_decompress, which computes
  // output_width and output_height from it.
  cinfo.scale_num = 1;
  cinfo.scale_denom = scaleDenom;
  jpeg_start_decompress(&cinfo);
  d.width = static_cast<int>(cinfo.output_width);
  d.height = static_cast<int>(cinfo.output_height);
  d.components = cinfo.output_components;
  d.pixels.resize(std::size_t(d.width) * d.height * d.components);
  // Rows are read one at a time into their place in pixels, at the offset given by
  // output_scanline.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = d.pixels.data() + std::size_t(cinfo.output_scanline) * d.width * d.components;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  d.ok = true;
  return d;
}

std::u16string SamplePath(const char* fileName) {
  // The path is the macro's folder and the file name joined with a slash, the same as
  // ReferencePath below.
  return Utf8ToUtf16(std::string(KORVANE_SAMPLES_DIR) + "/" + fileName);
}

std::u16string ReferencePath(const std::string& fileName) {
  return Utf8ToUtf16(std::string(KORVANE_REFERENCE_DIR) + "/" + fileName);
}

}  // namespace korvane::testing
