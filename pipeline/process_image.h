// One source JPEG into one new JPEG in the batch's output folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "effects/effect_chain.h"
#include "image/image_rows.h"
#include "pipeline/jpeg_io.h"
#include "pipeline/photo_metadata.h"
#include "settings/output_settings.h"

namespace korvane {

constexpr std::size_t kResultTextUnits = 1000;

// Converts `sourcePath` into `dstFolder` + "\" + `outputName` (empty: the
// source's own file name). Returns true when the output file was written;
// `resultText` (kResultTextUnits units) receives the report line either way,
// a lack of memory included. A file that fails leaves no output.
bool ProcessImage(char16_t* resultText, const std::u16string& sourcePath,
                  const std::u16string& dstFolder, OutputSettings settings,
                  std::u16string_view outputName = {});

// The same, running the effects through `chain`, the caller's own, which
// keeps its vignette mask for a next picture of the same size. The conversion
// takes its share of the picture budget (BudgetShare) once it knows the
// picture's size, waiting for other conversions to give memory back when
// they hold too much of it.
bool ProcessImage(char16_t* resultText, const std::u16string& sourcePath,
                  const std::u16string& dstFolder, OutputSettings settings,
                  std::u16string_view outputName, EffectChain& chain);

// Writes `rows` (width x height, the encoder's input_components bytes a pixel)
// through `encoder`, turned by `rotation` on the way. `turned` is the caller's
// slot for the turned copy, so that a library error can still free it.
// `profile`, when given, goes into the output right after its header.
// False when the turned copy could not be had; the encoder is then not started.
bool CompressRotated(j_compress_ptr encoder, std::uint8_t* const* rows, int width, int height,
                     int rotation, ImageRows& turned, const IccProfile* profile = nullptr);

}  // namespace korvane
