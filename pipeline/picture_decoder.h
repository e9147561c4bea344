// The decoder of one picture in a format besides JPEG, chosen by what the
// file's first bytes tell: one small switch, so that a format comes in as
// one more class and one more case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "pipeline/heif_source.h"
#include "pipeline/picture_format.h"
#include "pipeline/picture_source.h"
#include "pipeline/png_source.h"
#include "pipeline/webp_source.h"

namespace korvane {

enum class PictureOpen {
  kOk,
  kTooLarge,  // the declared size passes maxPictureBytes: nothing was decoded
  kFailed,    // the reason is in *error
};

class PictureDecoder {
 public:
  // As each source's Open (picture_format.h); a format without a decoder
  // here fails with kNotAPictureText.
  PictureOpen Open(PictureFormat format, const std::uint8_t* data, std::size_t size,
                   std::uint64_t maxPictureBytes, PictureFacts* facts, std::string* error);
  // The threads the next Decode may take, where its format can use more
  // than one (HEIF's tiles); the others decode on the caller's alone.
  void SetDecodingThreads(int threads);
  // After a successful Open.
  bool Decode(std::uint8_t* const* rows, std::string* error);

 private:
  std::variant<std::monostate, PngSource, WebpSource, HeifSource> source_;
};

}  // namespace korvane
