/*
 * Reads WebP pictures in two calls, Open before Decode. Open has the demuxer check that the whole
 * container parses, reads the bitstream features, keeps the canvas size and whether the picture is
 * animated or has alpha, copies the ICCP and EXIF chunks into the facts, and estimates the
 * decoder's memory. Decode later reads the same bytes again and writes the caller's rows as 3-byte
 * RGB, over white when there is alpha. Small owner structs free each library record on every
 * return.
 */
#include "pipeline/webp_source.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <new>

#include "pipeline/picture_format.h"

namespace korvane {
namespace {

// Maps a libwebp status to its report text; any status not named here reads as corrupt data.
const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "Insufficient memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "Unsupported WebP feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "Premature end of WebP file";
    default:
      return "Corrupt WebP data";
  }
}

// The demuxer's record, freed on every way out.
struct Demuxer {
  WebPDemuxer* d = nullptr;
  ~Demuxer() { WebPDemuxDelete(d); }
};
// Frees the animation decoder on every way out.
struct AnimationDecoder {
  WebPAnimDecoder* d = nullptr;
  ~AnimationDecoder() { WebPAnimDecoderDelete(d); }
};
// Starts from the library's default configuration; the output buffer that WebPDecode allocates is
// freed on every way out, failures included.
struct DecodedBuffer {
  WebPDecoderConfig config;
  DecodedBuffer() { WebPInitDecoderConfig(&config); }
  ~DecodedBuffer() { WebPFreeDecBuffer(&config.output); }
};

// Copies the first chunk named `fourcc` into `out`. A missing chunk is no error and leaves `out`
// as it was. False when memory runs out, or for EXIF when TakeExifPayload returns false.
bool CopyChunk(const WebPDemuxer* demux, const char* fourcc, std::vector<std::uint8_t>* out, bool exif) {
  WebPChunkIterator chunk;
  if (!WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) return true;
  const std::uint8_t* bytes = chunk.chunk.bytes;
  const std::size_t size = chunk.chunk.size;
  // The bytes lie in the data the demuxer was given, which the caller keeps, so they are still
  // read after the iterator is released.
  WebPDemuxReleaseChunkIterator(&chunk);
  if (exif) return TakeExifPayload(bytes, size, out);
  try {
    out->assign(bytes, bytes + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// RGBA rows, `stride` bytes apart, made opaque into `rows`.
void CopyOverWhite(const std::uint8_t* rgba, std::size_t stride, std::uint32_t width, std::uint32_t height,
                   std::uint8_t* const* rows) {
  // `stride` may exceed width * 4, so each source row is found through it.
  for (std::uint32_t y = 0; y < height; ++y) CompositeOverWhite(rgba + y * stride, rows[y], width, 3);
}

}  // namespace

bool WebpSource::Open(const std::uint8_t* data, std::size_t size, std::uint64_t, PictureFacts* facts,
                      std::string* error) {
  // Only the pointer is kept; Decode reads these bytes again, so the caller's data must live until
  // then.
  data_ = data;
  size_ = size;
  WebPData whole = {data, size};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  Demuxer demux;
  // The partial demuxer also accepts a cut-off file and reports how far it got. Only a whole parse
  // is taken; any other state but a parse error is reported as a premature end.
  demux.d = WebPDemuxPartial(&whole, &state);
  if (demux.d == nullptr || state != WEBP_DEMUX_DONE) {
    *error = state == WEBP_DEMUX_PARSE_ERROR ? "Corrupt WebP file" : "Premature end of WebP file";
    return false;
  }
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status != VP8_STATUS_OK) {
    *error = StatusText(status);
    return false;
  }
  // The canvas size, not a frame's: Decode fills the whole canvas with an animation's first frame.
  width_ = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_WIDTH);
  height_ = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_HEIGHT);
  animated_ = features.has_animation != 0;
  // An animation counts as having alpha because Decode takes its canvas as RGBA and composites it.
  alpha_ = features.has_alpha != 0 || animated_;

  *facts = PictureFacts{};
  facts->width = width_;
  facts->height = height_;
  // The container's flags say which chunks exist; a chunk that is absent is not looked for.
  const std::uint32_t flags = WebPDemuxGetI(demux.d, WEBP_FF_FORMAT_FLAGS);
  if (((flags & ICCP_FLAG) != 0 && !CopyChunk(demux.d, "ICCP", &facts->icc, false)) ||
      ((flags & EXIF_FLAG) != 0 && !CopyChunk(demux.d, "EXIF", &facts->exif, true))) {
    *error = "Insufficient memory";
    return false;
  }
  if (!facts->exif.empty()) facts->orientation = ParseExifOrientation(facts->exif.data(), facts->exif.size());

  // The decoded pixels the library hands over (an animation: its canvas and
  // the one before, kept for disposal, and the frame), and what a lossless
  // picture holds besides, one word a pixel; a lossy one keeps its alpha
  // plane and a few rows of blocks.
  const std::uint64_t pixels = std::uint64_t{width_} * height_;
  // For 100 x 100: animated 120000 bytes; lossless with alpha 40000 + 40000; lossy without alpha
  // 30000 + 10000 + 6400.
  if (animated_)
    facts->decoderBytes = pixels * 4 * 3;
  else
    facts->decoderBytes = pixels * (alpha_ ? 4 : 3) + (features.format == 2 ? pixels * 4 : pixels + 64 * std::uint64_t{width_});
  return true;
}

bool WebpSource::Decode(std::uint8_t* const* rows, std::string* error) {
  WebPData whole = {data_, size_};
  if (animated_) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
      *error = "Corrupt WebP data";
      return false;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    AnimationDecoder decoder;
    decoder.d = WebPAnimDecoderNew(&whole, &options);
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // Only the first frame is asked for; it comes already composited on the full canvas, width_ *
    // 4 bytes a row.
    if (decoder.d == nullptr || !WebPAnimDecoderGetNext(decoder.d, &canvas, &timestamp)) {
      *error = "Corrupt WebP data";
      return false;
    }
    CopyOverWhite(canvas, std::size_t{width_} * 4, width_, height_, rows);
    return true;
  }
  DecodedBuffer buffer;
  // Without alpha the decoder gives RGB, so rows can be copied as they are.
  buffer.config.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
  const VP8StatusCode status = WebPDecode(data_, size_, &buffer.config);
  const WebPRGBABuffer& out = buffer.config.output.u.RGBA;
  if (status != VP8_STATUS_OK) {
    *error = StatusText(status);
    return false;
  }
  // The rows were allocated for the canvas size from Open, so a picture of any other size is
  // refused.
  if (buffer.config.output.width != static_cast<int>(width_) || buffer.config.output.height != static_cast<int>(height_)) {
    *error = "Corrupt WebP data";
    return false;
  }
  if (alpha_) {
    CopyOverWhite(out.rgba, static_cast<std::size_t>(out.stride), width_, height_, rows);
  } else {
    // Copies width_ * 3 bytes from each row, leaving behind any padding the stride holds.
    for (std::uint32_t y = 0; y < height_; ++y)
      std::memcpy(rows[y], out.rgba + y * static_cast<std::size_t>(out.stride), std::size_t{width_} * 3);
  }
  return true;
}

}  // namespace korvane
