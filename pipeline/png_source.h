// PNG pictures through libpng's classic interface: palettes and grey made
// 8-bit, transparency (an alpha channel or tRNS) composited over white,
// 16-bit samples rounded to 8, interlaced files assembled whole; the iCCP
// profile and the eXIf block (and its orientation) as facts. An animated
// PNG gives its first frame: the default image when that is one, else the
// frame made a PNG of its own (apng_frame.h), on white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pipeline/picture_source.h"

namespace korvane {

class PngSource {
 public:
  PngSource();
  ~PngSource();
  PngSource(PngSource&&) noexcept;
  PngSource& operator=(PngSource&&) noexcept;

  // The header and the chunks before the pixels; nothing of the picture's
  // size is allocated.
  bool Open(const std::uint8_t* data, std::size_t size, std::uint64_t maxPictureBytes, PictureFacts* facts,
            std::string* error);
  bool Decode(std::uint8_t* const* rows, std::string* error);

  struct State;  // libpng's records, the read position and the error text

 private:
  std::unique_ptr<State> state_;
};

}  // namespace korvane
