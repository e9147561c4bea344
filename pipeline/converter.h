// One source photo into one new JPEG in the batch's output folder. Each
// worker of a batch has a Converter of its own: it owns the effect chain,
// whose vignette mask one picture may leave for the next of the same size
// (and another conversion that does not fit may free while this one is idle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "effects/effect_chain.h"
#include "image/image_rows.h"
#include "image/kept_memory.h"
#include "pipeline/jpeg_io.h"
#include "pipeline/photo_metadata.h"
#include "settings/output_settings.h"

namespace korvane {

class OutputNames;

// What one conversion gives the batch.
struct ConversionResult {
  bool converted = false;     // the output file was written
  bool diskFull = false;      // it could not be, for lack of room on the disk
  std::u16string line;        // the report line, a lack of memory included
  std::u16string outputName;  // the name it was written under, once converted
  int quality = 0;            // the quality a file-size limit chose; 0 under a fixed quality
};

// The report line's length at most, in UTF-16 units; a longer one is cut.
constexpr std::size_t kResultLineUnits = 999;

// Whether the batch hands a file of this name to a Converter: the JPEG
// extensions and .heic, .heif, .hif, .avif, .png and .webp, in any letter
// case. Every other name is listed with kUnsupportedFileLine and touched no
// further. What the file holds, not its name, decides how it is read.
bool IsConvertibleName(std::u16string_view fileName);
constexpr char16_t kUnsupportedFileLine[] = u"UNSUPPORTED FILE";

class Converter {
 public:
  Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `sourcePath` into `dstFolder` + "\" + `outputName` (empty: the
  // source's own file name). A file that fails leaves no output. The output
  // never replaces a file: a name found taken when the finished output is
  // renamed into place gives way to the next one `names` hands out for the
  // source's file name (none given: "outputName (2).ext", "(3)", ...). The
  // result is valid until the next call. The conversion takes its share of
  // the picture budget once it knows the picture's size, waiting for other
  // conversions to give memory back when they hold too much of it.
  const ConversionResult& Convert(const std::u16string& sourcePath, const std::u16string& dstFolder,
                                  const OutputSettings& settings, std::u16string_view outputName = {},
                                  OutputNames* names = nullptr);

  // Asked just before a picture whose decoding can spread over threads (a
  // HEIF grid's tiles) decodes: how many it may take. Unset: one.
  void SetDecodingThreads(std::function<std::uint32_t()> ask) { decodingThreads_ = std::move(ask); }

 private:
  void SetLine(std::u16string_view text);

  std::function<std::uint32_t()> decodingThreads_;

  EffectChain chain_;
  // What the chain keeps, which a conversion elsewhere may have freed
  // between this one's calls.
  KeptMemory kept_;
  // Its line's room is taken once, so that even a conversion that ran out of
  // memory gets its line without asking for more.
  ConversionResult result_;
};

// Writes `rows` (width x height, the encoder's input_components bytes a pixel)
// through `encoder`, turned by `rotation` on the way. `turned` is the caller's
// slot for the turned copy, so that a library error can still free it.
// `date` and `profile`, when given, go into the output right after its header,
// in that order. False when the turned copy could not be had; the encoder is
// then not started.
bool CompressRotated(j_compress_ptr encoder, std::uint8_t* const* rows, int width, int height,
                     int rotation, ImageRows& turned, const IccProfile* profile = nullptr,
                     const CaptureDate* date = nullptr);

}  // namespace korvane
