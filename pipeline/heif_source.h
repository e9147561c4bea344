// HEIF and AVIF pictures (HEIC, HEIF, AVIF files) through libheif: the
// primary image, upright by the container's own turn, mirror and crop, as
// 8-bit RGB or grey rows with any alpha laid over white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pipeline/picture_source.h"

struct heif_context;
struct heif_image_handle;

namespace korvane {

enum class HeifOpen {
  kOk,
  kTooLarge,  // the declared size does not fit the picture budget: nothing was decoded
  kFailed,    // not a picture libheif can read; the reason is in *error
};

class HeifSource {
 public:
  HeifSource();
  ~HeifSource();
  HeifSource(HeifSource&&) noexcept;
  HeifSource& operator=(HeifSource&&) noexcept;
  HeifSource(const HeifSource&) = delete;
  HeifSource& operator=(const HeifSource&) = delete;

  // The threads libheif decodes a grid's tiles on (1 unless set); takes
  // effect for the next Decode.
  void SetDecodingThreads(int threads);

  // Reads the file's boxes and fills `facts`; decodes no pixel. The bytes
  // are not copied: they must stay as they are while this source lives.
  // kTooLarge when the picture (its rows and what the library holds while
  // decoding it) would pass `maxPictureBytes`; libheif's own size limit is
  // set from the same figure.
  HeifOpen Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes, PictureFacts* facts,
                std::string* error);

  // After a kOk Open: fills facts.height rows of facts.width x (gray ? 1 : 3)
  // bytes, deeper samples rounded to 8 bits and alpha laid over white. False
  // with the library's message in *error when the picture does not decode.
  bool Decode(std::uint8_t* const* rows, std::string* error);

  // Owners' deleters of libheif's context and image handle.
  struct ContextFreer {
    void operator()(heif_context* context) const;
  };
  struct HandleFreer {
    void operator()(heif_image_handle* handle) const;
  };

 private:
  std::unique_ptr<heif_context, ContextFreer> context_;
  std::unique_ptr<heif_image_handle, HandleFreer> handle_;
  int threads_ = 1;
  std::uint32_t width_ = 0, height_ = 0;
  bool gray_ = false;
  bool deep_ = false;  // more than 8 bits a sample: asked for 16-bit samples
};

}  // namespace korvane
