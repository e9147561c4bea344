// libFuzzer harness for the decoders of the formats besides JPEG, without
// the converter around them: the first bytes choose the decoder (PNG, WebP,
// HEIF and AVIF) as they do for a file, then its header and, for a picture
// of a sane size, its rows, each of exactly its bytes so that any write past
// one is seen.
// Every call must end in a result, a failure with its text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pipeline/picture_decoder.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const PictureFormat format = SniffFormat(data, size < kSniffBytes ? size : kSniffBytes);
  if (format == PictureFormat::kJpeg || format == PictureFormat::kNone) return 0;
  PictureDecoder decoder;
  PictureFacts facts;
  std::string error;
  if (decoder.Open(format, data, size, std::uint64_t{64} << 20, &facts, &error) != PictureOpen::kOk) return 0;
  // As the converter's own fuzzer: sizes past a megapixel only measure speed.
  if (std::uint64_t{facts.width} * facts.height > 1024u * 1024 || facts.width == 0 || facts.height == 0) return 0;
  const std::size_t rowBytes = std::size_t{facts.width} * (facts.gray ? 1 : 3);
  std::vector<std::vector<std::uint8_t>> rows(facts.height, std::vector<std::uint8_t>(rowBytes));
  std::vector<std::uint8_t*> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  if (!decoder.Decode(pointers.data(), &error) && error.empty()) std::abort();
  return 0;
}
