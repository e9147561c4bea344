#include "pipeline/process_image.h"

#include <atomic>
#include <new>
#include <string_view>

#include "effects/effect_chain.h"
#include "effects/gray_level.h"
#include "platform/path.h"
#include "pipeline/exif_orientation.h"
#include "pipeline/photo_metadata.h"
#include "image/rotate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

constexpr char16_t kProcessError[] = u"Error occurred during image process.";

// Everything one call acquires. The destructor releases whatever is still
// held, so every way out (a fatal library error's jump included) frees
// exactly what was taken, and an output that was not finished is removed.
// The output is written under a working name and takes its own name only
// when whole, so a failed file never costs the earlier output of that name.
struct Conversion {
  JpegErrorManager err;
  jpeg_decompress_struct decoder{};
  jpeg_compress_struct encoder{};
  platform::File source;
  platform::File output;
  std::u16string outputPath;
  std::u16string workingPath;  // a short name of its own while it is written
  bool outputCreated = false;
  bool outputComplete = false;
  BudgetShare share;  // taken before the first picture, ended after the last
  ImageRows image;
  ImageRows turned;
  OutlineShadowWorkspace workspace;
  IccProfile profile;  // the source's, when the output keeps its colour model
  std::u16string text;
  char16_t sizeText[64] = {};  // the success line, made without the heap

  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion() {
    turned.Free();
    image.Free();
    workspace.Free();
    share.Release();
    // Safe on the zeroed records and on half-made ones alike: only what the
    // library's memory manager holds is freed.
    jpeg_destroy_decompress(&decoder);
    jpeg_destroy_compress(&encoder);
    source.Close();
    output.Close();
    if (outputCreated && !outputComplete) {
      try {
        platform::DeleteFileAt(workingPath);
      } catch (const std::bad_alloc&) {
        // no memory for the path's native form: the working file stays
      }
    }
  }
};

enum class Outcome { kConverted, kFailed, kLibraryError };

// Numbers the working names of this process's conversions, so that several
// conversions of one batch may write into its folder at once.
std::atomic<std::uint32_t> workingNameCounter{0};

std::u16string FailureText(std::u16string_view verb, std::u16string_view fileName,
                           std::u16string_view message) {
  std::u16string t = u"Failed to ";
  t.append(verb).append(u" \"").append(fileName).append(u"\": ").append(message);
  t.append(u" (ProcessImage())");
  return t;
}

std::u16string FileText(std::u16string_view head, std::u16string_view fileName) {
  std::u16string t(head);
  t.append(u" \"").append(fileName).append(u"\". (ProcessImage())");
  return t;
}

// Four-component (CMYK, YCCK) rows become RGB, or grey through RGB, in place:
// each pixel's output lands at or before its input. Files carrying an Adobe
// marker store the inks inverted (0 = full ink), as Photoshop writes them.
void ConvertFourComponentRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                              bool inverted, bool toGray) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* in = row + std::size_t{x} * 4;
      unsigned c = in[0], m = in[1], yl = in[2], k = in[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        yl = 255 - yl;
        k = 255 - k;
      }
      const auto r = static_cast<std::uint8_t>((c * k + 127) / 255);
      const auto g = static_cast<std::uint8_t>((m * k + 127) / 255);
      const auto b = static_cast<std::uint8_t>((yl * k + 127) / 255);
      if (toGray) {
        row[x] = GrayLevel(r, g, b);
      } else {
        std::uint8_t* out = row + std::size_t{x} * 3;
        out[0] = r;
        out[1] = g;
        out[2] = b;
      }
    }
  }
}

// The most picture memory one conversion may take at once: the decoder's
// whole-image buffer, the decoded picture, its upright copy when the photo
// is turned a quarter, the outline-and-shadow planes and mask bands, the blur's scratch
// rows, a new vignette mask and the turned copy for the encoder.
std::uint64_t PeakPictureBytes(std::uint64_t decoderBytes, std::uint32_t width, std::uint32_t height,
                               int components, bool uprightCopy, const OutputSettings& settings,
                               bool maskKept) {
  const auto add = [](std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
  std::uint64_t bytes = add(decoderBytes, ImageRowsBytes(width, height, components));
  if (uprightCopy) bytes = add(bytes, ImageRowsBytes(height, width, components));
  const std::uint64_t plane = ImageRowsBytes(width, height, 1);
  if (settings.specialEffect == kEffectOutlineShadow) {
    for (int i = 0; i < 4; ++i) bytes = add(bytes, plane);  // grey and smoothed, each layer
    const std::uint32_t band = height < kMaskBandRows ? height : kMaskBandRows;
    for (int i = 0; i < 2; ++i) bytes = add(bytes, ImageRowsBytes(width, band, 1));  // the masks
  }
  if (settings.blur != kBlurNone) bytes = add(bytes, ImageRowsBytes(width * 3u, 21, 1));
  if (settings.vignetteOn && !maskKept) bytes = add(bytes, plane);
  if (settings.rotation != kRotateNone) bytes = add(bytes, ImageRowsBytes(height, width, components));
  return bytes;
}

// "%u x %u -> %u x %u" into `out` (64 units), without allocating.
void FormatSizeText(char16_t* out, std::uint32_t w0, std::uint32_t h0, std::uint32_t w1,
                    std::uint32_t h1) {
  const std::uint32_t numbers[4] = {w0, h0, w1, h1};
  const char16_t* const separators[4] = {u" x ", u" -> ", u" x ", u""};
  for (int i = 0; i < 4; ++i) {
    char16_t digits[10];
    int n = 0;
    std::uint32_t v = numbers[i];
    do {
      digits[n++] = static_cast<char16_t>(u'0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    for (const char16_t* p = separators[i]; *p != 0; ++p) *out++ = *p;
  }
  *out = 0;
}

// The output's own path, and the short working name it is written under:
// "~N.part" is never a JPEG name, so never another output, and never takes a
// name of 255 units past the limit.
bool BuildOutputPath(Conversion& c, const std::u16string& dstFolder, std::u16string_view outputName) {
  try {
    c.outputPath = JoinPath(dstFolder, outputName);
    c.workingPath = JoinPath(dstFolder, u"~" + DecimalText(++workingNameCounter) + u".part");
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The photo made upright by its EXIF orientation. False, with the text set,
// when the turn found no memory.
bool Orient(Conversion& c, int orientation, int bytesPerPixel, std::uint32_t& width, std::uint32_t& height) {
  if (!TurnUpright(c.image, orientation, width, height, bytesPerPixel)) {
    c.text = u"Failed to allocate memory. (ProcessImage() #2)";
    return false;
  }
  return true;
}

// The output file under its working name and the encoder set up to write
// it; the encoder is not started. False, with the text set, when the path or
// the file could not be had.
bool OpenOutput(Conversion& c, std::u16string_view fileName, const std::u16string& dstFolder,
                std::u16string_view outputName, std::uint32_t width, std::uint32_t height,
                int bytesPerPixel, const OutputSettings& settings) {
  c.encoder.err = SetUpErrorManager(c.err);
  jpeg_create_compress(&c.encoder);

  if (!BuildOutputPath(c, dstFolder, outputName)) {
    c.text = u"Failed to allocate memory. (ProcessImage() #3)";
    return false;
  }
  c.output = platform::CreateForWriting(c.workingPath);
  if (!c.output.IsOpen()) {
    c.text = FileText(u"Failed to save a new file", fileName);
    return false;
  }
  c.outputCreated = true;

  AttachHandleDestination(&c.encoder, &c.output);
  c.encoder.image_width = width;
  c.encoder.image_height = height;
  c.encoder.input_components = bytesPerPixel;
  c.encoder.in_color_space = bytesPerPixel == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c.encoder);
  jpeg_set_quality(&c.encoder, QualityValue(settings.quality), TRUE);
  return true;
}

// Rows of one strip when the picture goes from the decoder to the encoder
// without being held whole: a multiple of every row count the decoder hands
// out at once, and small enough to stay in the processor's cache between the
// two.
constexpr std::uint32_t kStripRows = 16;

// A picture that nothing turns and the effects leave as it is goes straight
// from the decoder to the encoder, a strip at a time: the same bytes as
// holding it whole, without writing the whole picture to memory and reading
// it back.
void ConvertStraight(Conversion& c, std::uint32_t width, std::uint32_t height, int bytesPerPixel) {
  std::uint8_t** strip = c.image.rows();
  const int components = c.decoder.output_components;
  jpeg_start_compress(&c.encoder, TRUE);
  c.profile.Write(&c.encoder);
  while (c.decoder.output_scanline < height) {
    std::uint32_t n = 0;
    while (n < kStripRows && c.decoder.output_scanline < height)
      n += jpeg_read_scanlines(&c.decoder, strip + n, kStripRows - n);
    if (components == 4)
      ConvertFourComponentRows(strip, width, n, c.decoder.saw_Adobe_marker != 0, bytesPerPixel == 1);
    jpeg_write_scanlines(&c.encoder, strip, n);
  }
}

// The library calls of one conversion, in their order. A fatal library error
// jumps back to the setjmp below; nothing here owns anything, `c` does.
Outcome RunConversion(Conversion& c, const std::u16string& sourcePath, std::u16string_view fileName,
                      const std::u16string& dstFolder, std::u16string_view outputName,
                      OutputSettings& settings, VignetteMask& vignetteMask) {
  if (setjmp(c.err.jump)) return Outcome::kLibraryError;

  c.decoder.err = SetUpErrorManager(c.err);
  jpeg_create_decompress(&c.decoder);
  LimitDecoder(&c.decoder);

  c.source = platform::OpenForReading(sourcePath);
  if (!c.source.IsOpen()) {
    c.text = FileText(u"Failed to open source file", fileName);
    return Outcome::kFailed;
  }
  AttachHandleSource(&c.decoder, &c.source);
  SaveMetadataMarkers(&c.decoder);
  jpeg_read_header(&c.decoder, TRUE);
  c.decoder.scale_num = 1;
  c.decoder.scale_denom = static_cast<unsigned>(ScaleDenominator(settings.scale));
  // Grey output straight from the decoder works for grey, YCbCr and RGB
  // sources; four-component ones go to grey through RGB below.
  const bool fourComponents =
      c.decoder.jpeg_color_space == JCS_CMYK || c.decoder.jpeg_color_space == JCS_YCCK;
  if (settings.colorMode == kColorGrayscale && !fourComponents)
    c.decoder.out_color_space = JCS_GRAYSCALE;
  // The output size is known before the decoder starts, so that a file the
  // converter cannot take fails before a progressive one is read whole.
  jpeg_calc_output_dimensions(&c.decoder);

  std::uint32_t width = c.decoder.output_width;    // upright once the rows are read
  std::uint32_t height = c.decoder.output_height;
  const std::uint32_t decodedWidth = width, decodedHeight = height;
  const int components = c.decoder.output_components;
  if (components != 1 && components != 3 && components != 4) {
    c.text = FailureText(u"decode", fileName,
                         u"Unsupported number of color components (" + DecimalText(components) + u")");
    return Outcome::kFailed;
  }
  const std::uint64_t decoderBytes = CoefficientBufferBytes(&c.decoder);
  if (decoderBytes > static_cast<std::uint64_t>(kDecoderMemoryBytes)) {
    c.text = FailureText(u"decode", fileName, Utf8ToUtf16(kDecoderMemoryText));
    return Outcome::kFailed;
  }
  // Four-component rows become RGB, or grey through RGB, once decoded.
  const int bytesPerPixel = components != 4 ? components : settings.colorMode == kColorGrayscale ? 1 : 3;
  const bool singleChannel = settings.colorMode == kColorGrayscale || bytesPerPixel == 1;
  const int orientation = ReadOrientation(&c.decoder);
  const bool straight = orientation == kOrientationAsStored && settings.rotation == kRotateNone &&
                        !EffectChainChangesPicture(settings, singleChannel);
  const std::uint32_t heldRows = straight && height > kStripRows ? kStripRows : height;

  // The share of the budget, before the first picture row; it also counts
  // the decoder's whole-image buffer, which conversions side by side hold
  // at the same time. A conversion that has to wait holds nothing
  // meanwhile: a kept mask goes first.
  const bool quarterTurned = OrientationSwapsSides(orientation);
  const std::uint32_t uprightWidth = quarterTurned ? height : width, uprightHeight = quarterTurned ? width : height;
  const bool maskKept =
      settings.vignetteOn && vignetteMask.Matches(static_cast<std::int32_t>(uprightWidth),
                                                  static_cast<std::int32_t>(uprightHeight),
                                                  settings.vignetteShape, settings.vignetteThickness);
  const auto peak = [&](bool kept) {
    return PeakPictureBytes(decoderBytes, width, height, components, quarterTurned, settings, kept);
  };
  if (!c.share.Take(peak(maskKept), false)) {
    vignetteMask.Free();
    c.share.Take(peak(false), true);
  }

  switch (c.image.AllocateStrip(width, height, heldRows, components)) {
    case RowAllocation::kNoRowArray:
      c.text = u"Failed to allocate memory. (ProcessImage() #1)";
      return Outcome::kFailed;
    case RowAllocation::kNoRow:
      c.text = u"Failed to allocate memory. (ProcessImage() #2)";
      return Outcome::kFailed;
    case RowAllocation::kAllocated:
      break;
  }
  jpeg_start_decompress(&c.decoder);
  // The colour profile is kept when the output has the source's colour model
  // (colour from colour, grey from grey).
  if (bytesPerPixel == c.decoder.num_components) c.profile.Read(&c.decoder);

  if (straight) {
    if (!OpenOutput(c, fileName, dstFolder, outputName, width, height, bytesPerPixel, settings))
      return Outcome::kFailed;
    ConvertStraight(c, width, height, bytesPerPixel);
  } else {
    std::uint8_t** rows = c.image.rows();
    while (c.decoder.output_scanline < height) {
      const std::uint32_t done = c.decoder.output_scanline;
      jpeg_read_scanlines(&c.decoder, rows + done, height - done);
    }
    if (components == 4)
      ConvertFourComponentRows(rows, width, height, c.decoder.saw_Adobe_marker != 0, bytesPerPixel == 1);
    if (!Orient(c, orientation, bytesPerPixel, width, height)) return Outcome::kFailed;
    rows = c.image.rows();

    ApplyEffectChain(rows, static_cast<int>(width), static_cast<int>(height), singleChannel, settings,
                     c.workspace, vignetteMask, platform::QueryTickCount());

    if (!OpenOutput(c, fileName, dstFolder, outputName, width, height, bytesPerPixel, settings))
      return Outcome::kFailed;
    if (!CompressRotated(&c.encoder, rows, static_cast<int>(width), static_cast<int>(height),
                         settings.rotation, c.turned, &c.profile))
      return Outcome::kFailed;  // the text stays the general one
  }

  jpeg_finish_decompress(&c.decoder);
  c.source.Close();
  jpeg_finish_compress(&c.encoder);
  c.output.Close();
  if (!platform::ReplaceFileWith(c.workingPath, c.outputPath)) {
    c.text = FileText(u"Failed to save a new file", fileName);
    return Outcome::kFailed;
  }
  c.outputComplete = true;
  c.image.Free();
  c.workspace.Free();

  // Source size, then the decoded size as stored: before the upright turn
  // and the user's turn alike.
  FormatSizeText(c.sizeText, c.decoder.image_width, c.decoder.image_height, decodedWidth, decodedHeight);
  return Outcome::kConverted;
}

}  // namespace

bool ProcessImage(char16_t* resultText, const std::u16string& sourcePath,
                  const std::u16string& dstFolder, OutputSettings settings,
                  std::u16string_view outputName) {
  VignetteMask mask;
  return ProcessImage(resultText, sourcePath, dstFolder, settings, outputName, mask);
}

bool ProcessImage(char16_t* resultText, const std::u16string& sourcePath,
                  const std::u16string& dstFolder, OutputSettings settings,
                  std::u16string_view outputName, VignetteMask& vignetteMask) {
  CopyToBuffer(resultText, kResultTextUnits, kProcessError);
  const std::u16string_view fileName = FileNamePart(sourcePath);
  if (!HasJpegExtension(fileName)) {
    CopyToBuffer(resultText, kResultTextUnits, u"UNSUPPORTED FILE");
    return false;
  }
  if (outputName.empty()) outputName = fileName;

  // A text or path whose memory cannot be had ends this file with the general
  // text; the conversion's owner still releases everything.
  Conversion c;
  Outcome outcome = Outcome::kFailed;
  try {
    outcome = RunConversion(c, sourcePath, fileName, dstFolder, outputName, settings, vignetteMask);
    if (outcome == Outcome::kLibraryError) {
      c.text = FailureText(c.err.failedInDecoder ? u"decode" : u"encode", fileName,
                           Utf8ToUtf16(c.err.fatalMessage));
    } else if (outcome == Outcome::kConverted) {
      c.text = c.sizeText;
      // A damaged source still converts, but its line says what the library saw.
      if (c.err.warned) c.text += u" (warning: " + Utf8ToUtf16(c.err.firstWarning) + u")";
    }
    CopyToBuffer(resultText, kResultTextUnits, c.text.empty() ? std::u16string_view(kProcessError) : c.text);
  } catch (const std::bad_alloc&) {
    // An output that got its own name is whole: only its line is shorter.
    outcome = c.outputComplete ? Outcome::kConverted : Outcome::kFailed;
    CopyToBuffer(resultText, kResultTextUnits,
                 c.outputComplete ? std::u16string_view(c.sizeText) : std::u16string_view(kProcessError));
  }
  return outcome == Outcome::kConverted;
}

bool CompressRotated(j_compress_ptr encoder, std::uint8_t* const* rows, int width, int height,
                     int rotation, ImageRows& turned, const IccProfile* profile) {
  const bool quarter = rotation == kRotateClockwise || rotation == kRotateCounterClockwise;
  const int targetWidth = quarter ? height : width;
  const int targetHeight = quarter ? width : height;
  encoder->image_width = static_cast<JDIMENSION>(targetWidth);
  encoder->image_height = static_cast<JDIMENSION>(targetHeight);

  JSAMPARRAY output = const_cast<JSAMPARRAY>(rows);
  if (rotation != kRotateNone) {
    if (turned.Allocate(static_cast<std::uint32_t>(targetWidth), static_cast<std::uint32_t>(targetHeight),
                        encoder->input_components) != RowAllocation::kAllocated)
      return false;
    RotateRows(rotation, encoder->input_components == 1, turned.rows(), rows, width, height);
    output = turned.rows();
  }
  jpeg_start_compress(encoder, TRUE);
  if (profile != nullptr) profile->Write(encoder);
  jpeg_write_scanlines(encoder, output, static_cast<JDIMENSION>(targetHeight));
  turned.Free();
  return true;
}

}  // namespace korvane
