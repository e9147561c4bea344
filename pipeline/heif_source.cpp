#include "pipeline/heif_source.h"

#include <libheif/heif.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "image/image_rows.h"
#include "pipeline/heif_boxes.h"
#include "pipeline/heif_warm_up_picture.h"
#include "pipeline/nclx_profile.h"

namespace korvane {
namespace {

// The longest side libheif is let to read: what the JPEG output can hold at
// most, or less when not even one row of that width fits the budget. The
// area is checked against the budget here, from the handle, before any
// pixel is decoded.
constexpr std::uint64_t kLongestSide = 65500;
// How far a coded picture may pass its declared size: the codecs pad to
// whole blocks of up to 64 pixels.
constexpr std::uint64_t kCodedPadding = 64;

// The library's message as one line: some of its texts end in a line break.
std::string MessageOf(const heif_error& err) {
  std::string text = err.message != nullptr ? err.message : "";
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "Unreadable HEIF file" : text;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct NclxFreer {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// --- metadata --------------------------------------------------------------

// The first Exif item as an APP1 payload. The item starts with the offset
// of the TIFF header after its first 4 bytes; some writers leave "Exif\0\0"
// in front of it all the same.
std::vector<std::uint8_t> ReadExif(const heif_image_handle* handle) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return {};
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4) return {};
  std::vector<std::uint8_t> item(size);
  if (heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok) return {};
  const std::uint32_t offset = BigEndian32(item.data());
  if (offset > size - 4) return {};
  std::size_t tiff = 4 + std::size_t{offset};
  static const std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size - tiff >= 6 && std::memcmp(item.data() + tiff, kExifHeader, 6) == 0) tiff += 6;
  std::vector<std::uint8_t> payload(kExifHeader, kExifHeader + 6);
  payload.insert(payload.end(), item.begin() + static_cast<std::ptrdiff_t>(tiff), item.end());
  return payload;
}

// The colour profile to carry: an ICC profile as stored, or one made for
// nclx primaries other than sRGB's.
std::vector<std::uint8_t> ReadProfile(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    std::vector<std::uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
    if (icc.empty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
    return icc;
  }
  // The record comes allocated also with an error (a code libheif does not know).
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error err = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  std::unique_ptr<heif_color_profile_nclx, NclxFreer> owned(nclx);
  if (err.code != heif_error_Ok || !owned) return {};
  return MakeNclxProfile(owned->color_primaries, owned->transfer_characteristics);
}

// --- samples ---------------------------------------------------------------

// A sample of 0..max to 8 bits, rounded.
inline std::uint8_t To8Bits(std::uint32_t v, std::uint32_t max) {
  return static_cast<std::uint8_t>((std::min(v, max) * 255u + max / 2) / max);
}

// A sample laid over white by its alpha, to 8 bits, rounded once. A
// premultiplied sample already holds its share of the colour.
inline std::uint8_t OverWhite(std::uint32_t v, std::uint32_t alpha, std::uint32_t max, bool premultiplied) {
  v = std::min(v, max), alpha = std::min(alpha, max);
  const std::uint64_t square = std::uint64_t{max} * max;
  const std::uint64_t laid = premultiplied ? std::min<std::uint64_t>(v + (max - alpha), max) * max
                                           : std::uint64_t{v} * alpha + std::uint64_t{max} * (max - alpha);
  return static_cast<std::uint8_t>((laid * 255 + square / 2) / square);
}

// Sample `i` of a row: one byte, or two little-endian ones.
inline std::uint32_t Sample(const std::uint8_t* row, std::size_t i, bool deep) {
  return deep ? std::uint32_t{row[2 * i]} | std::uint32_t{row[2 * i + 1]} << 8 : row[i];
}

// libheif 1.15 fills its table of colour conversions on first use (later
// versions do it in heif_init, under a lock). The first decode of the
// process goes through it with a tiny picture of its own while the others
// wait, a few milliseconds; should that picture not decode, the first real
// decode takes its place, the others waiting for it.
std::mutex firstConversionTurn;
std::atomic<bool> conversionsReady{false};

struct ImageReleaser {
  void operator()(heif_image* image) const { heif_image_release(image); }
};

bool DecodeWarmUpPicture() {
  std::unique_ptr<heif_context, HeifSource::ContextFreer> context(heif_context_alloc());
  if (!context) return false;
  heif_image_handle* handle = nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), kHeifWarmUpPicture, kHeifWarmUpPictureSize, nullptr)
              .code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
    return false;
  std::unique_ptr<heif_image_handle, HeifSource::HandleFreer> ownedHandle(handle);
  heif_image* image = nullptr;
  const bool decoded =
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code == heif_error_Ok;
  std::unique_ptr<heif_image, ImageReleaser> ownedImage(image);
  return decoded;
}

heif_error DecodeImage(const heif_image_handle* handle, heif_image** image, heif_chroma chroma,
                       const heif_decoding_options* options) {
  if (!conversionsReady.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> turn(firstConversionTurn);
    if (!conversionsReady.load(std::memory_order_relaxed) && DecodeWarmUpPicture())
      conversionsReady.store(true, std::memory_order_release);
    if (!conversionsReady.load(std::memory_order_relaxed)) {
      const heif_error err = heif_decode_image(handle, image, heif_colorspace_RGB, chroma, options);
      if (err.code == heif_error_Ok) conversionsReady.store(true, std::memory_order_release);
      return err;
    }
  }
  return heif_decode_image(handle, image, heif_colorspace_RGB, chroma, options);
}

struct OptionsFreer {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

}  // namespace

void HeifSource::ContextFreer::operator()(heif_context* context) const { heif_context_free(context); }
void HeifSource::HandleFreer::operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }

HeifSource::HeifSource() = default;
HeifSource::~HeifSource() = default;
HeifSource::HeifSource(HeifSource&&) noexcept = default;
HeifSource& HeifSource::operator=(HeifSource&&) noexcept = default;

void HeifSource::SetDecodingThreads(int threads) {
  threads_ = std::max(threads, 1);
  if (context_) heif_context_set_max_decoding_threads(context_.get(), threads_);
}

HeifOpen HeifSource::Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes,
                          PictureFacts* facts, std::string* error) try {
  handle_.reset();
  context_.reset(heif_context_alloc());
  if (!context_) throw std::bad_alloc();
  const std::uint64_t side = std::max<std::uint64_t>(1, std::min(kLongestSide, maxPictureBytes / 3));
  heif_context_set_maximum_image_size_limit(context_.get(), static_cast<int>(side));
  heif_context_set_max_decoding_threads(context_.get(), threads_);

  // 1. The boxes, and the primary image's handle: sizes after the turn,
  //    mirror and crop, which decoding applies.
  heif_error err = heif_context_read_from_memory_without_copy(context_.get(), data, size, nullptr);
  heif_image_handle* handle = nullptr;
  if (err.code == heif_error_Ok) err = heif_context_get_primary_image_handle(context_.get(), &handle);
  std::unique_ptr<heif_image_handle, HandleFreer> owned(handle);
  if (err.code != heif_error_Ok) {
    *error = MessageOf(err);
    return err.subcode == heif_suberror_Security_limit_exceeded ? HeifOpen::kTooLarge : HeifOpen::kFailed;
  }
  if (HeifHasSeveralMetaBoxes(data, size)) {
    *error = "Damaged HEIF file: it describes its items twice";
    return HeifOpen::kFailed;
  }
  if (HeifHasEmptyExtent(data, size)) {
    *error = "Damaged HEIF file: an item's data is missing";
    return HeifOpen::kFailed;
  }
  const int width = heif_image_handle_get_width(handle);
  const int height = heif_image_handle_get_height(handle);
  if (width <= 0 || height <= 0) {
    *error = "The HEIF picture has no size";
    return HeifOpen::kFailed;
  }

  // 2. What decoding will hold, checked against the budget before a pixel
  //    is decoded: four pictures of every plane (alpha included), the
  //    codec's frame, libheif's copy of it, a turned or cropped copy and
  //    the converted picture.
  width_ = static_cast<std::uint32_t>(width), height_ = static_cast<std::uint32_t>(height);
  gray_ = HeifCodecIsMonochrome(data, size);
  deep_ = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ||
          heif_image_handle_get_chroma_bits_per_pixel(handle) > 8;
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  const std::uint64_t planes = 3 + (alpha ? 1 : 0);  // grey too: it decodes through RGB
  const std::uint64_t perPixel = (deep_ ? 2 : 1) * 4 * planes;
  // A grid is put together at the size its own description gives, whatever
  // the handle says.
  std::uint64_t pixels = std::uint64_t{width_} * height_;
  std::uint32_t gridWidth = 0, gridHeight = 0;
  if (HeifGridSize(data, size, &gridWidth, &gridHeight))
    pixels = std::max(pixels, std::uint64_t{gridWidth} * gridHeight);
  const std::uint64_t decoderBytes = pixels * perPixel;
  // The coded pictures may say another size than the boxes (libheif 1.15
  // never compares them), and libheif allocates what they say: from here on
  // no side may pass the longest side anything declares, with room for the
  // codec's padding.
  const std::uint64_t declared = std::max<std::uint64_t>(
      {std::uint64_t(width), std::uint64_t(height), gridWidth, gridHeight, HeifLongestDeclaredSide(data, size)});
  heif_context_set_maximum_image_size_limit(context_.get(),
                                            static_cast<int>(std::min(side, declared + kCodedPadding + 1)));
  if (AddBytes(ImageRowsBytes(width_, height_, gray_ ? 1 : 3), decoderBytes) > maxPictureBytes) {
    *error = "Insufficient memory (the picture of " + std::to_string(width_) + " x " + std::to_string(height_) +
             " pixels does not fit)";
    return HeifOpen::kTooLarge;
  }

  // 3. The facts. An EXIF orientation is not applied: the container's turn
  //    is the picture's.
  *facts = PictureFacts();
  facts->width = width_;
  facts->height = height_;
  facts->gray = gray_;
  facts->decoderBytes = decoderBytes;
  facts->icc = ReadProfile(handle);
  facts->exif = ReadExif(handle);
  handle_ = std::move(owned);
  return HeifOpen::kOk;
} catch (const std::bad_alloc&) {
  context_.reset();
  *error = "Insufficient memory";
  return HeifOpen::kFailed;
}

bool HeifSource::Decode(std::uint8_t* const* rows, std::string* error) try {
  if (!handle_) {
    *error = "No HEIF picture is open";
    return false;
  }
  // Grey comes as colour too: libheif turns no 4:0:0 HEVC into a monochrome
  // image, and its colour conversion is the one that knows the sample range.
  const bool alpha = heif_image_handle_has_alpha_channel(handle_.get()) != 0;
  const heif_chroma chroma = deep_ ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                   : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  std::unique_ptr<heif_decoding_options, OptionsFreer> options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  options->convert_hdr_to_8bit = 0;  // deeper samples are rounded here, not cut
  heif_context_set_max_decoding_threads(context_.get(), threads_);

  heif_image* decoded = nullptr;
  const heif_error err = DecodeImage(handle_.get(), &decoded, chroma, options.get());
  std::unique_ptr<heif_image, ImageReleaser> image(decoded);
  if (err.code != heif_error_Ok || !image) {
    *error = MessageOf(err);
    return false;
  }
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  if (plane == nullptr || bits < 1 || bits > 16 ||
      heif_image_get_width(image.get(), heif_channel_interleaved) < static_cast<int>(width_) ||
      heif_image_get_height(image.get(), heif_channel_interleaved) < static_cast<int>(height_) ||
      // Coded larger than anything declares: where libheif let it through.
      std::uint64_t(heif_image_get_width(image.get(), heif_channel_interleaved)) > width_ + kCodedPadding ||
      std::uint64_t(heif_image_get_height(image.get(), heif_channel_interleaved)) > height_ + kCodedPadding) {
    *error = "The decoded HEIF picture is not the one its header declares";
    return false;
  }
  const std::uint32_t max = (1u << bits) - 1;
  const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;

  // 16-bit samples little-endian, as asked; grey takes the green of R = G = B.
  const std::size_t channels = alpha ? 4 : 3;
  const std::size_t first = gray_ ? 1 : 0, last = gray_ ? 2 : 3;
  for (std::uint32_t y = 0; y < height_; ++y) {
    const std::uint8_t* in = plane + std::size_t{y} * static_cast<std::size_t>(stride);
    std::uint8_t* out = rows[y];
    if (!deep_ && max == 255 && !alpha && !gray_) {
      std::memcpy(out, in, std::size_t{width_} * 3);
      continue;
    }
    for (std::uint32_t x = 0; x < width_; ++x) {
      const std::size_t at = std::size_t{x} * channels;
      const std::uint32_t a = alpha ? Sample(in, at + 3, deep_) : max;
      for (std::size_t c = first; c < last; ++c)
        *out++ = alpha ? OverWhite(Sample(in, at + c, deep_), a, max, premultiplied) : To8Bits(Sample(in, at + c, deep_), max);
    }
  }
  return true;
} catch (const std::bad_alloc&) {
  *error = "Insufficient memory";
  return false;
}

}  // namespace korvane
