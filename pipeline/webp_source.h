// WebP pictures through libwebp: the container's canvas size and its ICCP
// and EXIF chunks (and the EXIF orientation) from the demuxer, a still
// picture decoded whole, an animation's first frame composited on its
// canvas; transparency composited over white. WebP has no grey pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pipeline/picture_source.h"

namespace korvane {

class WebpSource {
 public:
  WebpSource() = default;
  WebpSource(WebpSource&&) noexcept = default;
  WebpSource& operator=(WebpSource&&) noexcept = default;
  WebpSource(const WebpSource&) = delete;
  WebpSource& operator=(const WebpSource&) = delete;

  // The container only; nothing of the picture's size is allocated.
  bool Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes, PictureFacts* facts,
            std::string* error);
  bool Decode(std::uint8_t* const* rows, std::string* error);

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
  bool animated_ = false;
  bool alpha_ = false;
};

}  // namespace korvane
