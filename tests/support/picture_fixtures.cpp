/*
 * Builds PNG, APNG and WebP test files in memory, and the reference pixels the converter's output
 * is compared with. MakePng turns the fixture's samples into byte rows for libpng, whose writer
 * appends to a vector through Append. MakePngHeaderOnly and MakeApngBehindStill write their chunks
 * by hand, each with a CRC from Crc32. MakeWebp returns libwebp's encoder output as is when
 * nothing more is asked for. Otherwise it builds a RIFF container around the picture chunks that
 * PictureChunks lifts out of that output. OverWhite and BoxAverage compute expected pixels by
 * formula.
 */
#include "support/picture_fixtures.h"

#include <png.h>
#include <webp/decode.h>
// The native build links libwebp's encoder; the Windows build its decoder only.
#ifndef KORVANE_WEBP_ENCODER
#define KORVANE_WEBP_ENCODER 0
#endif
#if KORVANE_WEBP_ENCODER
#include <webp/encode.h>
#endif

#include <cstring>

namespace korvane::testing {
namespace {

// Samples per pixel for a PNG colour type. Grey and palette (0 and 3) both fall to the default of
// one, a palette's one sample being its index.
int PngChannels(int colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// libpng's write callback: the io pointer is the output vector given to png_set_write_fn, and each
// block libpng emits is appended to it.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing is held outside the vector, so a flush has nothing to do.
void Flush(png_structp) {}

// The rows as libpng takes them: one byte a sample below 8 bits (packed by
// the library), two big-endian bytes at 16.
bool WritePng(const PngFixture& f, std::vector<std::uint8_t>* out, std::vector<png_bytep>* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp to here, so a failing call after this point frees both
  // structures and makes MakePng return no bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(f.palette.data()),
                 static_cast<int>(f.palette.size() / 3));
  if (!f.paletteAlpha.empty())
    png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
  if (!f.icc.empty())
    png_set_iCCP(png, info, "profile", 0, reinterpret_cast<png_const_bytep>(f.icc.data()),
                 static_cast<png_uint_32>(f.icc.size()));
  if (!f.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(f.exif.size()),
                   reinterpret_cast<png_bytep>(const_cast<char*>(f.exif.data())));
  png_write_info(png, info);
  // With packing on, libpng packs the rows' one byte a sample into the file's 1, 2 or 4 bits.
  if (f.bitDepth < 8) png_set_packing(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> Encode(const WebpFixture& f, const std::vector<std::uint8_t>& rgba) {
#if !KORVANE_WEBP_ENCODER
  (void)f, (void)rgba;
  return {};
#else
  // Drops every fourth byte for the RGB encoders: 8 RGBA bytes give 6 RGB bytes. Rows are tightly
  // packed, so the strides are width × 4 and width × 3.
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  // Lossy pictures are encoded at quality 80. A size of 0 makes the copy below empty.
  if (f.lossless)
    size = f.alpha ? WebPEncodeLosslessRGBA(rgba.data(), f.width, f.height, f.width * 4, &out)
                   : WebPEncodeLosslessRGB(rgb.data(), f.width, f.height, f.width * 3, &out);
  else
    size = f.alpha ? WebPEncodeRGBA(rgba.data(), f.width, f.height, f.width * 4, 80, &out)
                   : WebPEncodeRGB(rgb.data(), f.width, f.height, f.width * 3, 80, &out);
  std::vector<std::uint8_t> bytes(out, out + size);
  // The buffer belongs to libwebp and is freed with WebPFree once it has been copied.
  WebPFree(out);
  return bytes;
#endif
}

// Writes the low `bytes` bytes of v, least significant first: v 0x0A0B0C with bytes 3 gives 0C 0B
// 0A.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Each RIFF chunk is a fourcc, a little-endian size, the payload, and one zero pad byte after an
// odd payload. The size counts the payload only, so a 5-byte payload takes 14 bytes.
void PutChunk(std::vector<std::uint8_t>& out, const char* fourcc, const std::uint8_t* data, std::size_t size) {
  out.insert(out.end(), fourcc, fourcc + 4);
  PutLE(out, static_cast<std::uint32_t>(size), 4);
  out.insert(out.end(), data, data + size);
  if (size % 2 != 0) out.push_back(0);
}

// The picture chunks of an encoder's file (ALPH, VP8, VP8L), without its
// RIFF header and VP8X.
std::vector<std::uint8_t> PictureChunks(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> chunks;
  // Starts at 12, past "RIFF", the file size and "WEBP", and stops once fewer than a chunk
  // header's 8 bytes remain.
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | std::uint32_t{file[at + 7]} << 24;
    // The chunk's whole length with header and pad: size 7 gives 16.
    const std::size_t whole = 8 + size + size % 2;
    // Every chunk but VP8X is kept whole and in order, so ALPH stays before VP8.
    if (std::memcmp(&file[at], "VP8X", 4) != 0)
      chunks.insert(chunks.end(), file.begin() + at, file.begin() + at + whole);
    at += whole;
  }
  return chunks;
}

// The chunk CRC, bit by bit.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  // Starts from all ones and complements at the end. Callers pass the chunk type followed by the
  // payload.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

}  // namespace

std::vector<std::uint8_t> MakePng(const PngFixture& f) {
  const int channels = PngChannels(f.colorType);
  const std::size_t rowSamples = std::size_t(f.width) * channels;
  std::vector<std::vector<std::uint8_t>> data(f.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < f.height; ++y) {
    for (std::size_t i = 0; i < rowSamples; ++i) {
      // Row y starts at y × rowSamples, rowSamples being width × channels.
      const std::uint16_t v = f.samples[y * rowSamples + i];
      // At 16 bits a sample becomes two bytes, high first: 0x1234 gives 12 34. Otherwise only its
      // low byte is kept.
      if (f.bitDepth == 16) data[y].push_back(static_cast<std::uint8_t>(v >> 8));
      data[y].push_back(static_cast<std::uint8_t>(v));
    }
    // The pointer is taken once row y is complete, so no later push_back moves it. The outer
    // vector was sized up front and never grows.
    rows.push_back(data[y].data());
  }
  std::vector<std::uint8_t> out;
  if (!WritePng(f, &out, &rows)) return {};
  return out;
}

std::vector<std::uint8_t> MakePngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&](const char* type, std::vector<std::uint8_t> payload) {
    // Each chunk is a big-endian payload length, the type, the payload, and a big-endian CRC over
    // type and payload.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(payload.size() >> (8 * i)));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), payload.begin(), payload.end());
    out.insert(out.end(), typed.begin(), typed.end());
    const std::uint32_t crc = Crc32(typed);
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  };
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  // Depth 8 and colour type 2 (RGB), then zeros for compression, filter and interlace, ending the
  // 13-byte IHDR.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", {0x78, 0x9C});  // the pixels' stream begins, and the file ends

  return out;
}

std::vector<std::uint8_t> MakeApngBehindStill(const std::vector<std::uint8_t>& still,
                                              const std::vector<std::uint8_t>& frame, std::uint32_t x,
                                              std::uint32_t y) {
  const auto u32 = [](const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  };
  const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Only still's signature is copied directly. Every chunk after it goes through chunk, which
  // recomputes its CRC.
  std::vector<std::uint8_t> out(still.begin(), still.begin() + 8);
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& payload) {
    put32(out, static_cast<std::uint32_t>(payload.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), payload.begin(), payload.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, Crc32(typed));
  };
  std::vector<std::uint8_t> frameData = {0, 0, 0, 1};  // fdAT's sequence number
  std::uint32_t frameWidth = 0, frameHeight = 0;
  // Each step skips 12 bytes of length, type and CRC plus the payload. The frame's IHDR gives its
  // size, and all its IDAT payloads are joined behind the sequence number in one fdAT, so its
  // compressed stream is carried unchanged.
  for (std::size_t at = 8; at + 12 <= frame.size(); at += 12 + u32(&frame[at])) {
    if (std::memcmp(&frame[at + 4], "IHDR", 4) == 0) frameWidth = u32(&frame[at + 8]), frameHeight = u32(&frame[at + 12]);
    if (std::memcmp(&frame[at + 4], "IDAT", 4) == 0)
      frameData.insert(frameData.end(), frame.begin() + at + 8, frame.begin() + at + 8 + u32(&frame[at]));
  }
  bool animationStarted = false;
  for (std::size_t at = 8; at + 12 <= still.size(); at += 12 + u32(&still[at])) {
    const std::string type(still.begin() + at + 4, still.begin() + at + 8);
    const std::vector<std::uint8_t> payload(still.begin() + at + 8, still.begin() + at + 8 + u32(&still[at]));
    // acTL goes in once, just before the still's first IDAT. With no fcTL ahead of that IDAT, the
    // default image stays outside the animation.
    if (type == "IDAT" && !animationStarted) chunk("acTL", {0, 0, 0, 1, 0, 0, 0, 0});  // one frame, looping
    animationStarted = animationStarted || type == "IDAT";
    // The frame's fcTL (sequence 0) and fdAT (sequence 1) go after the still's last IDAT and just
    // before IEND, which is then copied last.
    if (type == "IEND") {
      std::vector<std::uint8_t> control;
      // fcTL's fields in order: sequence number, frame width and height, then the x and y offsets
      // on the canvas.
      for (std::uint32_t v : {0u, frameWidth, frameHeight, x, y}) put32(control, v);
      control.insert(control.end(), {0, 1, 0, 10, 0, 0});  // a tenth of a second, nothing disposed or blended
      chunk("fcTL", control);
      chunk("fdAT", frameData);
    }
    chunk(type.c_str(), payload);
  }
  return out;
}

std::vector<std::uint8_t> MakeWebp(const WebpFixture& f) {
  const std::vector<std::uint8_t> first = Encode(f, f.rgba);
  const bool animated = !f.rgba2.empty();
  // Without ICC, EXIF or a second frame, the encoder's file is returned unchanged. An empty
  // encoding is returned too, so a build without the encoder gives no bytes.
  if (first.empty() || (f.icc.empty() && f.exif.empty() && !animated)) return first;

  std::vector<std::uint8_t> body = {'W', 'E', 'B', 'P'};
  std::vector<std::uint8_t> vp8x;
  // The VP8X flag bits for ICC, alpha, EXIF and animation. An animation is flagged as having alpha
  // even when the fixture has none.
  PutLE(vp8x, (f.icc.empty() ? 0 : 0x20) | (f.alpha || animated ? 0x10 : 0) | (f.exif.empty() ? 0 : 0x08) |
                  (animated ? 0x02 : 0), 4);
  // Canvas width and height are stored minus one in 24 bits: 13 × 11 gives 12 and 10.
  PutLE(vp8x, f.width - 1, 3);
  PutLE(vp8x, f.height - 1, 3);
  PutChunk(body, "VP8X", vp8x.data(), vp8x.size());
  if (!f.icc.empty()) PutChunk(body, "ICCP", reinterpret_cast<const std::uint8_t*>(f.icc.data()), f.icc.size());
  if (animated) {
    std::vector<std::uint8_t> anim;
    PutLE(anim, 0xFFFFFFFF, 4);  // background
    PutLE(anim, 0, 2);           // loops for ever
    PutChunk(body, "ANIM", anim.data(), anim.size());
    // Each frame is encoded on its own. Its ANMF holds offset 0,0, the full size minus one, a
    // duration of 100, the flags byte, then the frame's picture chunks without their VP8X.
    for (const auto* frame : {&f.rgba, &f.rgba2}) {
      std::vector<std::uint8_t> anmf;
      PutLE(anmf, 0, 3);
      PutLE(anmf, 0, 3);
      PutLE(anmf, f.width - 1, 3);
      PutLE(anmf, f.height - 1, 3);
      PutLE(anmf, 100, 3);
      anmf.push_back(0x02);  // not blended, not disposed
      const std::vector<std::uint8_t> chunks = PictureChunks(Encode(f, *frame));
      anmf.insert(anmf.end(), chunks.begin(), chunks.end());
      PutChunk(body, "ANMF", anmf.data(), anmf.size());
    }
  } else {
    const std::vector<std::uint8_t> chunks = PictureChunks(first);
    body.insert(body.end(), chunks.begin(), chunks.end());
  }
  if (!f.exif.empty()) PutChunk(body, "EXIF", reinterpret_cast<const std::uint8_t*>(f.exif.data()), f.exif.size());
  std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after itself: "WEBP" and every chunk.
  PutLE(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Fixed at build time by KORVANE_WEBP_ENCODER, which defaults to 0 above.
bool CanMakeWebp() { return KORVANE_WEBP_ENCODER != 0; }

std::vector<std::uint8_t> DecodeWebpFirstPicture(const WebpFixture& f) {
  const std::vector<std::uint8_t> file = Encode(f, f.rgba);
  int w = 0, h = 0;
  // Decodes the encoder's own output, not any container MakeWebp adds around it, so it shows what
  // libwebp makes of the pixels alone. w and h come from the file.
  std::uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
  if (rgba == nullptr) return {};
  std::vector<std::uint8_t> pixels(rgba, rgba + std::size_t(w) * h * 4);
  WebPFree(rgba);
  return pixels;
}

std::vector<std::uint8_t> OverWhite(const std::vector<std::uint8_t>& pixels, int channels) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < pixels.size(); i += channels + 1) {
    // Each pixel has `channels` colour samples and then alpha, so the stride is channels + 1.
    const unsigned a = pixels[i + channels];
    // (s·a + 255·(255 − a) + 127) / 255, rounded: a of 0 gives 255, a of 255 gives s, and s 0 with
    // a 128 gives 127.
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::uint8_t>((pixels[i + c] * a + 255 * (255 - a) + 127) / 255));
  }
  return out;
}

std::vector<std::uint8_t> BoxAverage(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                                     int n) {
  // The output size rounds up so the partial boxes at the right and bottom are kept: width 5 with
  // n 2 gives 3 columns, the last one pixel wide.
  const int w = (width + n - 1) / n, h = (height + n - 1) / n;
  std::vector<std::uint8_t> out;
  for (int oy = 0; oy < h; ++oy)
    for (int ox = 0; ox < w; ++ox)
      for (int c = 0; c < channels; ++c) {
        unsigned sum = 0, count = 0;
        // The loops stop at the picture's edge, and count grows with each pixel visited, so an
        // edge box averages only the pixels it has.
        for (int y = oy * n; y < height && y < oy * n + n; ++y)
          for (int x = ox * n; x < width && x < ox * n + n; ++x, ++count)
            sum += pixels[(std::size_t(y) * width + x) * channels + c];
        // Rounds half up: a sum of 5 over 2 pixels gives (10 + 2) / 4 = 3.
        out.push_back(static_cast<std::uint8_t>((2 * sum + count) / (2 * count)));
      }
  return out;
}

}  // namespace korvane::testing
