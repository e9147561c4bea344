#include "pipeline/png_source.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "pipeline/apng_frame.h"
#include "pipeline/picture_format.h"

namespace korvane {

// Every function below that calls libpng sets the jump its errors take, and
// holds nothing that needs a destructor between that jump and the calls.
struct PngSource::State {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  std::uint32_t width = 0, height = 0;
  int channels = 0;  // colour samples a pixel gives: 1 or 3
  bool alpha = false;
  bool interlaced = false;
  int passes = 1;
  // The transparent rows before they are made opaque: one row, or the whole
  // picture when the passes of an interlaced file fill it bit by bit.
  std::vector<std::vector<std::uint8_t>> alphaRows;
  std::vector<std::uint8_t*> alphaRowPointers;
  // An animation's first frame when its default image is not one, read
  // instead of the file, and the frame's rows on the canvas.
  ApngFirstFrame frame;
  std::vector<std::uint8_t*> frameRows;

  ~State() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

namespace {

using State = PngSource::State;

// The most one chunk besides the picture data may take once inflated: room
// for the largest colour profiles and EXIF blocks cameras write.
constexpr png_alloc_size_t kChunkBytes = png_alloc_size_t{16} << 20;

// libpng takes a chunk's declared length on trust: past its own limit it
// only warns, then allocates that much before reading, so a hundred-byte
// file could ask for gigabytes. A chunk before the picture data that claims
// more bytes than the file has left ends the file early. (Picture data
// streams through fixed buffers, and a cut there is libpng's to report.)
bool ChunksFitTheFile(const std::uint8_t* data, std::size_t size) {
  const auto u32 = [](const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  };
  std::size_t at = 8;  // after the signature
  while (size >= at && size - at >= 8) {
    const std::uint32_t length = u32(data + at);
    const std::uint8_t* type = data + at + 4;
    // The chunks from the picture data on are never read whole: the rows
    // stream, and nothing after them is asked for.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return true;
    if (length > size - at - 8) return false;
    at += std::size_t{length} + 12;
  }
  return true;
}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* s = static_cast<State*>(png_get_error_ptr(png));
  std::strncpy(s->message, message, sizeof s->message - 1);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<State*>(png_get_io_ptr(png));
  if (length > s->size - s->at) png_error(png, "Premature end of PNG file");
  std::memcpy(out, s->data + s->at, length);
  s->at += length;
}

// What the header and the chunks before the pixels say, and the transforms
// that give 8-bit grey or RGB with or without alpha. The profile and the
// EXIF block stay in libpng's records until the caller copies them.
bool ReadInfo(State& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s, ReadFromMemory);
  png_read_info(s.png, s.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  s.width = width;
  s.height = height;
  s.channels = (colorType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
  s.alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
  s.interlaced = interlace != PNG_INTERLACE_NONE;

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  if (png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(s.png);
  if (depth == 16) png_set_scale_16(s.png);  // rounded, not cut
  s.passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  return true;
}

bool ReadRows(State& s, std::uint8_t* const* rows) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  const int passes = s.passes;
  if (!s.alpha) {
    for (int pass = 0; pass < passes; ++pass)
      for (std::uint32_t y = 0; y < s.height; ++y) png_read_row(s.png, rows[y], nullptr);
    return true;
  }
  if (s.interlaced) {
    // Each pass adds to rows read before: the whole transparent picture is
    // held, then made opaque.
    for (int pass = 0; pass < passes; ++pass)
      for (std::uint32_t y = 0; y < s.height; ++y) png_read_row(s.png, s.alphaRowPointers[y], nullptr);
    for (std::uint32_t y = 0; y < s.height; ++y) CompositeOverWhite(s.alphaRowPointers[y], rows[y], s.width, s.channels);
    return true;
  }
  for (std::uint32_t y = 0; y < s.height; ++y) {
    png_read_row(s.png, s.alphaRowPointers[0], nullptr);
    CompositeOverWhite(s.alphaRowPointers[0], rows[y], s.width, s.channels);
  }
  return true;
}

}  // namespace

PngSource::PngSource() = default;
PngSource::~PngSource() = default;
PngSource::PngSource(PngSource&&) noexcept = default;
PngSource& PngSource::operator=(PngSource&&) noexcept = default;

bool PngSource::Open(const std::uint8_t* data, std::size_t size, std::uint64_t, PictureFacts* facts,
                     std::string* error) {
  try {
    state_.reset(new State);
    State& s = *state_;
    if (!FindHiddenDefaultsFirstFrame(data, size, &s.frame)) {
      *error = "Insufficient memory";
      return false;
    }
    const bool frame = !s.frame.file.empty();
    s.data = frame ? s.frame.file.data() : data;
    s.size = frame ? s.frame.file.size() : size;
    if (!ChunksFitTheFile(s.data, s.size)) {
      *error = "Premature end of PNG file";
      return false;
    }
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, Fail, IgnoreWarning);
    if (s.png != nullptr) {
      // A chunk's declared length is the file's word, not its size: a
      // hundred-byte file may ask for gigabytes.
      png_set_chunk_malloc_max(s.png, kChunkBytes);
      s.info = png_create_info_struct(s.png);
    }
    if (s.info == nullptr) {
      *error = "Insufficient memory";
      return false;
    }
    if (!ReadInfo(s)) {
      *error = s.message;
      return false;
    }
    *facts = PictureFacts{};
    facts->width = frame ? s.frame.canvasWidth : s.width;
    facts->height = frame ? s.frame.canvasHeight : s.height;
    facts->gray = s.channels == 1;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileBytes) != 0)
      facts->icc.assign(profile, profile + profileBytes);
    png_bytep exif = nullptr;
    png_uint_32 exifBytes = 0;
    if (png_get_eXIf_1(s.png, s.info, &exifBytes, &exif) != 0 && exif != nullptr) {
      if (!TakeExifPayload(exif, exifBytes, &facts->exif)) throw std::bad_alloc();
      facts->orientation = ParseExifOrientation(facts->exif.data(), facts->exif.size());
    }
    // libpng's two rows of the widest samples (16-bit RGBA), zlib's window,
    // and the transparent rows held before they are made opaque.
    const std::uint64_t alphaRow = std::uint64_t{s.width} * static_cast<unsigned>(s.channels + 1);
    facts->decoderBytes = 2 * std::uint64_t{s.width} * 8 + 65536;
    if (s.alpha) facts->decoderBytes += s.interlaced ? alphaRow * s.height : alphaRow;
    if (frame) facts->decoderBytes += s.frame.file.size() + std::uint64_t{s.height} * sizeof(std::uint8_t*);
    return true;
  } catch (const std::bad_alloc&) {
    *error = "Insufficient memory";
    return false;
  }
}

bool PngSource::Decode(std::uint8_t* const* rows, std::string* error) {
  State& s = *state_;
  try {
    if (s.alpha) {
      const std::size_t held = s.interlaced ? s.height : 1;
      s.alphaRows.assign(held, std::vector<std::uint8_t>(std::size_t{s.width} * (s.channels + 1)));
      for (auto& row : s.alphaRows) s.alphaRowPointers.push_back(row.data());
    }
    if (!s.frame.file.empty()) {
      // White where the frame leaves the canvas empty (transparent).
      const int channels = s.channels;
      for (std::uint32_t y = 0; y < s.frame.canvasHeight; ++y)
        std::fill_n(rows[y], std::size_t{s.frame.canvasWidth} * channels, std::uint8_t{255});
      for (std::uint32_t y = 0; y < s.height; ++y)
        s.frameRows.push_back(rows[s.frame.y + y] + std::size_t{s.frame.x} * channels);
      rows = s.frameRows.data();
    }
    const bool read = ReadRows(s, rows);
    s.alphaRows.clear();
    if (!read) *error = s.message;
    return read;
  } catch (const std::bad_alloc&) {
    *error = "Insufficient memory";
    return false;
  }
}

}  // namespace korvane
