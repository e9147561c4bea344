#include "pipeline/converter.h"

#include <jerror.h>

#include <atomic>
#include <new>
#include <optional>

#include "effects/gray_level.h"
#include "image/reduce.h"
#include "image/resize.h"
#include "image/rotate.h"
#include "pipeline/capture_date.h"
#include "pipeline/exif_orientation.h"
#include "pipeline/output_name.h"
#include "pipeline/picture_decoder.h"
#include "pipeline/size_limit.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "platform/working_files.h"
#include "settings/number_text.h"
#include "settings/output_size.h"

namespace korvane {
namespace {

constexpr char16_t kProcessError[] = u"Error occurred during image process.";

// Rows of one strip when the picture goes from the decoder to the encoder
// without being held whole: a multiple of every row count the decoder hands
// out at once, and small enough to stay in the processor's cache between the
// two.
constexpr std::uint32_t kStripRows = 16;

// Everything one conversion acquires and learns on its way. The destructor
// releases whatever is still held, so every way out (a fatal library error's
// jump included) frees exactly what was taken, and an output that was not
// finished is removed. The output is written under a working name and takes
// its own name only when whole, so a failed file never costs the earlier
// output of that name.
struct Conversion {
  // What the call was asked.
  const std::u16string& sourcePath;
  std::u16string_view fileName;
  const std::u16string& dstFolder;
  std::u16string_view askedName;  // the output's name, as asked
  OutputNames* names;             // the batch's, when it gave them
  const OutputSettings& settings;
  EffectChain& chain;

  // What it holds. The chain is this conversion's until its share ends:
  // the share is reckoned with what the chain keeps.
  KeptMemory::Busy busy;
  JpegErrorManager err;
  jpeg_decompress_struct decoder{};
  jpeg_compress_struct encoder{};
  platform::File source;
  platform::File output;
  // A source of another format: the format its first bytes tell, the file
  // read whole, its decoder and what its header says. facts.exif is the
  // source's EXIF payload ("Exif\0\0" + TIFF), kept for the output's date.
  PictureFormat format = PictureFormat::kJpeg;
  std::string fileBytes;
  PictureDecoder picture;
  PictureFacts facts;
  const std::function<std::uint32_t()>* decodingThreads = nullptr;  // the converter's, when set
  ImageRows full;  // such a picture decoded whole before it is reduced
  std::u16string outputName;  // the name tried, at the end the one written
  std::u16string outputPath;
  std::u16string workingPath;  // a short name of its own while it is written
  platform::WorkingFileMark working;  // ends after the destructor's delete
  bool outputCreated = false;
  bool outputComplete = false;
  BudgetShare share;  // taken before the first picture, ended after the last
  ImageRows image;    // the whole picture, or one strip of it
  ImageRows turned;
  IccProfile profile;  // the source's, when the output keeps its colour model
  CaptureDate date;    // the source's, when it records one
  ImageRows sized;     // the picture resized, before it takes the place of `image`
  // Under a file-size limit: the best encode that fitted so far, and the one
  // being tried.
  MemoryOutput encoded, tried;
  int chosenQuality = 0;

  // What the steps learn: the decoded size, then the picture's size as it is
  // now (upright once made so), and how its pixels are held.
  std::uint32_t decodedWidth = 0, decodedHeight = 0;
  std::uint32_t width = 0, height = 0;
  int components = 0;     // as decoded: 1, 3 or 4 (another format's: 1 or 3)
  int bytesPerPixel = 0;  // once four-component rows are turned into RGB or grey
  bool singleChannel = false;
  int orientation = kOrientationAsStored;
  bool straight = false;  // decoder to encoder a strip at a time, never held whole
  // A size in pixels: the upright size the picture is resized to (zero: it
  // keeps the size it decodes to), and the 1/n another format's picture is
  // averaged down by first (for 1/N, that N).
  PixelSize target;
  int reduceBy = 1;

  std::u16string text;         // the failure line, when a step sets one
  char16_t sizeText[64] = {};  // the success line, made without the heap

  Conversion(const std::u16string& path, std::u16string_view name, const std::u16string& folder,
             std::u16string_view asked, OutputNames* batchNames, const OutputSettings& options,
             EffectChain& effects, KeptMemory& kept)
      : sourcePath(path), fileName(name), dstFolder(folder), askedName(asked), names(batchNames),
        settings(options), chain(effects), busy(kept) {}
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion() {
    turned.Free();
    sized.Free();
    full.Free();
    image.Free();
    chain.ReleasePictureScratch();
    // Idle before the share ends, so that a conversion woken by its end finds
    // the kept mask free to take back.
    busy.End();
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

// The picture budget as it stands: what a picture's declared size must fit.
std::uint64_t PictureBudget() {
  const std::uint64_t budget = ImageBudget();
  return budget == kImageBudgetFromAddressSpace ? AddressSpaceImageBudget() : budget;
}

// Row texts of the memory failures: the row array, then the rows.
constexpr char16_t kNoRowArrayText[] = u"Failed to allocate memory. (ProcessImage() #1)";
constexpr char16_t kNoRowText[] = u"Failed to allocate memory. (ProcessImage() #2)";

bool AllocateRows(Conversion& c, ImageRows& rows, std::uint32_t width, std::uint32_t height,
                  std::uint32_t heldRows) {
  switch (rows.AllocateStrip(width, height, heldRows, c.components)) {
    case RowAllocation::kNoRowArray:
      c.text = kNoRowArrayText;
      return false;
    case RowAllocation::kNoRow:
      c.text = kNoRowText;
      return false;
    case RowAllocation::kAllocated:
      break;
  }
  return true;
}

// A source of another format read whole, for its decoder.
bool ReadWholeSource(Conversion& c) {
  std::uint64_t size = 0;
  if (!c.source.Size(&size) || !c.source.Seek(0)) {
    c.text = FileText(u"Failed to open source file", c.fileName);
    return false;
  }
  // The memory first, so that a lack of it is told apart from a read error.
  bool room = size <= PictureBudget() && size <= c.fileBytes.max_size();
  try {
    if (room) c.fileBytes.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    room = false;
  }
  if (!room) {
    c.text = kNoRowText;
    return false;
  }
  if (!platform::ReadBytes(c.source, size, &c.fileBytes)) {
    c.text = FileText(u"Failed to open source file", c.fileName);
    return false;
  }
  c.source.Close();
  return true;
}

// Step 1: the decoder, with the limits a hostile file must meet, reading the
// source file. The first bytes decide the decoder; what none claims goes to
// libjpeg under a JPEG name, so that its words for it stay as they were.
bool OpenSource(Conversion& c) {
  c.decoder.err = SetUpErrorManager(c.err);
  jpeg_create_decompress(&c.decoder);
  LimitDecoder(&c.decoder);

  c.source = platform::OpenForReading(c.sourcePath);
  if (!c.source.IsOpen()) {
    c.text = FileText(u"Failed to open source file", c.fileName);
    return false;
  }
  std::uint8_t head[kSniffBytes];
  std::uint32_t got = 0;
  if (!c.source.Read(head, sizeof head, &got)) got = 0;
  c.format = SniffFormat(head, got);
  if (c.format == PictureFormat::kNone && HasJpegExtension(c.fileName)) c.format = PictureFormat::kJpeg;
  if (c.format != PictureFormat::kJpeg) return ReadWholeSource(c);
  if (!c.source.Seek(0)) {
    c.text = FileText(u"Failed to open source file", c.fileName);
    return false;
  }
  AttachHandleSource(&c.decoder, &c.source);
  return true;
}

// For a size in pixels: the upright size asked (none when the picture is
// already within it), and the eighths the picture is scaled by before the
// resize, the larger of what either side needs to keep the filter's margin.
// 0 for 1/N.
int ChooseResize(Conversion& c, std::uint32_t storedWidth, std::uint32_t storedHeight) {
  if (c.settings.sizeMode == kSizeScale) return 0;
  const bool quarter = OrientationSwapsSides(c.orientation);
  const PixelSize upright = quarter ? PixelSize{storedHeight, storedWidth} : PixelSize{storedWidth, storedHeight};
  const PixelSize asked = AskedOutputSize(upright, c.settings);
  if (asked.width == upright.width && asked.height == upright.height) return 8;
  c.target = asked;
  const int across = ShrinkOnLoadEighths(upright.width, asked.width);
  const int down = ShrinkOnLoadEighths(upright.height, asked.height);
  return across > down ? across : down;
}

// The size the report gives as written before any turn: `upright` in the
// orientation the picture is stored in.
void SetStoredSize(Conversion& c, PixelSize upright) {
  const bool quarter = OrientationSwapsSides(c.orientation);
  c.decodedWidth = quarter ? upright.height : upright.width;
  c.decodedHeight = quarter ? upright.width : upright.height;
}

// Step 2 for another format: its header through its decoder, nothing of
// the picture decoded yet, and the size 1/N gives, as the DCT scaling's (for
// a size in pixels, the 1/n that keeps the filter's margin).
bool ReadPictureHeader(Conversion& c) {
  std::string error;
  const auto* data = reinterpret_cast<const std::uint8_t*>(c.fileBytes.data());
  switch (c.picture.Open(c.format, data, c.fileBytes.size(), PictureBudget(), &c.facts, &error)) {
    case PictureOpen::kOk:
      break;
    case PictureOpen::kTooLarge:
      c.text = kNoRowText;
      return false;
    case PictureOpen::kFailed:
      c.text = FailureText(u"decode", c.fileName, Utf8ToUtf16(error));
      return false;
  }
  c.orientation = c.facts.orientation;
  const int eighths = ChooseResize(c, c.facts.width, c.facts.height);
  c.reduceBy = eighths == 0 ? ScaleDenominator(c.settings.scale) : 8 / eighths;
  c.width = c.decodedWidth = ReducedSide(c.facts.width, c.reduceBy);
  c.height = c.decodedHeight = ReducedSide(c.facts.height, c.reduceBy);
  c.components = c.facts.gray ? 1 : 3;
  if (!c.facts.exif.empty()) ParseExifCaptureDate(c.facts.exif.data(), c.facts.exif.size(), &c.date);
  return true;
}

// Step 2: the header and the metadata the output keeps, and the size the
// picture decodes to at the chosen scale (for a size in pixels, M/8).
bool ReadHeaderAndMetadata(Conversion& c) {
  if (c.format != PictureFormat::kJpeg) return ReadPictureHeader(c);
  SaveMetadataMarkers(&c.decoder);
  jpeg_read_header(&c.decoder, TRUE);
  c.orientation = ReadOrientation(&c.decoder);
  const int eighths = ChooseResize(c, c.decoder.image_width, c.decoder.image_height);
  c.decoder.scale_num = eighths == 0 ? 1 : static_cast<unsigned>(eighths);
  c.decoder.scale_denom = eighths == 0 ? static_cast<unsigned>(ScaleDenominator(c.settings.scale)) : 8;
  // Grey output straight from the decoder works for grey, YCbCr and RGB
  // sources; four-component ones go to grey through RGB once decoded.
  const bool fourComponents =
      c.decoder.jpeg_color_space == JCS_CMYK || c.decoder.jpeg_color_space == JCS_YCCK;
  if (c.settings.colorMode == kColorGrayscale && !fourComponents) c.decoder.out_color_space = JCS_GRAYSCALE;
  // The output size is known before the decoder starts, so that a file the
  // converter cannot take fails before a progressive one is read whole.
  jpeg_calc_output_dimensions(&c.decoder);

  c.width = c.decodedWidth = c.decoder.output_width;
  c.height = c.decodedHeight = c.decoder.output_height;
  c.components = c.decoder.output_components;
  if (c.components != 1 && c.components != 3 && c.components != 4) {
    c.text = FailureText(u"decode", c.fileName,
                         u"Unsupported number of color components (" + DecimalText(c.components) + u")");
    return false;
  }
  c.date = ReadCaptureDate(&c.decoder);
  return true;
}

// The upright picture's size once the effects run on it.
PixelSize EffectsSize(const Conversion& c) {
  if (c.target.width != 0) return c.target;
  return OrientationSwapsSides(c.orientation) ? PixelSize{c.height, c.width} : PixelSize{c.width, c.height};
}

// The most picture memory one conversion may take at once besides the
// effects' own: the decoder's whole-image buffer, the decoded picture, its
// upright copy when the photo is turned a quarter, the resized picture and
// the resize's scratch, and the turned copy for the encoder. Under a
// file-size limit also a picture made smaller, its resize's scratch, and two
// encodes of at most the limit.
std::uint64_t PictureBytes(const Conversion& c, std::uint64_t decoderBytes) {
  std::uint64_t bytes = AddBytes(decoderBytes, ImageRowsBytes(c.width, c.height, c.components));
  if (OrientationSwapsSides(c.orientation)) bytes = AddBytes(bytes, ImageRowsBytes(c.height, c.width, c.components));
  const PixelSize effects = EffectsSize(c);
  if (c.target.width != 0) {
    bytes = AddBytes(bytes, ImageRowsBytes(effects.width, effects.height, c.components));
    const bool quarter = OrientationSwapsSides(c.orientation);
    bytes = AddBytes(bytes, ResizeScratchBytes(quarter ? c.height : c.width, quarter ? c.width : c.height,
                                               effects.width, effects.height, c.components));
  }
  if (c.settings.rotation != kRotateNone)
    bytes = AddBytes(bytes, ImageRowsBytes(c.height, c.width, c.components));
  if (c.settings.maxKb > 0) {
    bytes = AddBytes(bytes, ImageRowsBytes(effects.width, effects.height, c.components));
    bytes = AddBytes(bytes, ResizeScratchBytes(effects.width, effects.height, effects.width, effects.height,
                                               c.components));
    bytes = AddBytes(bytes, 2 * (std::uint64_t{static_cast<std::uint32_t>(c.settings.maxKb)} * 1024 + kJpegBufferSize));
  }
  return bytes;
}

// Step 3: the limits on the decoder's memory, how the picture will be held,
// and the conversion's share of the picture budget, taken before the first
// picture row. The share also counts the decoder's whole-image buffer, which
// conversions side by side hold at the same time, and every byte the
// effects will newly take. A conversion that has to wait holds nothing
// meanwhile: the chain's kept mask goes first, then idle workers' (Take).
bool CheckLimitsAndTakeBudget(Conversion& c) {
  const bool jpeg = c.format == PictureFormat::kJpeg;
  std::uint64_t decoderBytes = 0;
  if (jpeg) {
    decoderBytes = CoefficientBufferBytes(&c.decoder);
    if (decoderBytes > static_cast<std::uint64_t>(kDecoderMemoryBytes)) {
      c.text = FailureText(u"decode", c.fileName, Utf8ToUtf16(kDecoderMemoryText));
      return false;
    }
  } else {
    // The file, the library's own memory and the whole picture before it is
    // reduced, its declared size checked against the budget before any pixel.
    decoderBytes = AddBytes(c.fileBytes.size(), c.facts.decoderBytes);
    const std::uint64_t whole = ImageRowsBytes(c.facts.width, c.facts.height, c.components);
    if (AddBytes(decoderBytes, whole) > PictureBudget()) {
      c.text = kNoRowText;
      return false;
    }
    if (c.reduceBy != 1) decoderBytes = AddBytes(decoderBytes, whole);
  }
  // Four-component rows become RGB, or grey through RGB, once decoded; so do
  // another format's colour rows in the grey mode.
  const bool grayMode = c.settings.colorMode == kColorGrayscale;
  c.bytesPerPixel = c.components == 4 || (!jpeg && c.components == 3) ? (grayMode ? 1 : 3) : c.components;
  c.singleChannel = grayMode || c.bytesPerPixel == 1;
  c.straight = jpeg && c.orientation == kOrientationAsStored && c.settings.rotation == kRotateNone &&
               c.target.width == 0 && c.settings.maxKb <= 0 &&
               !EffectChainChangesPicture(c.settings, c.singleChannel);

  const PixelSize upright = EffectsSize(c);
  const auto peak = [&] {
    return AddBytes(PictureBytes(c, decoderBytes),
                         c.chain.ScratchBytes(upright.width, upright.height, c.singleChannel, c.settings));
  };
  if (!c.share.Take(peak(), false)) {
    c.chain.ReleaseKept();
    c.share.Take(peak(), true);
  }
  return true;
}

// Colour rows made grey in place, as four-component ones are.
void ConvertRgbRowsToGray(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* in = row + std::size_t{x} * 3;
      row[x] = GrayLevel(in[0], in[1], in[2]);
    }
  }
}

// Step 4 for another format: the whole picture decoded, then averaged down
// to 1/N, made grey in the grey mode; its profile taken under the rules a
// JPEG's meets.
bool DecodePictureAtScale(Conversion& c) {
  const int n = c.reduceBy;
  ImageRows& whole = n == 1 ? c.image : c.full;
  if (!AllocateRows(c, whole, c.facts.width, c.facts.height, c.facts.height)) return false;
  if (n != 1 && !AllocateRows(c, c.image, c.width, c.height, c.height)) return false;
  std::string error;
  if (c.decodingThreads != nullptr) c.picture.SetDecodingThreads((*c.decodingThreads)());
  if (!c.picture.Decode(whole.rows(), &error)) {
    c.text = FailureText(u"decode", c.fileName, Utf8ToUtf16(error));
    return false;
  }
  c.fileBytes = std::string();  // its decoder is done with it
  if (n != 1) {
    ReduceByAveraging(c.full.rows(), c.facts.width, c.facts.height, c.components, n, c.image.rows());
    c.full.Free();
  }
  if (c.bytesPerPixel != c.components) ConvertRgbRowsToGray(c.image.rows(), c.width, c.height);
  if (c.bytesPerPixel == c.components && !c.facts.icc.empty())
    c.profile.Take(c.facts.icc.data(), c.facts.icc.size(), c.bytesPerPixel);
  return true;
}

// Step 4: the picture decoded at the chosen scale, four-component rows made
// RGB or grey. A straight picture only gets its strip here: its rows pass
// from the decoder to the encoder in step 7.
bool DecodeAtScale(Conversion& c) {
  if (c.format != PictureFormat::kJpeg) return DecodePictureAtScale(c);
  const std::uint32_t heldRows = c.straight && c.height > kStripRows ? kStripRows : c.height;
  if (!AllocateRows(c, c.image, c.width, c.height, heldRows)) return false;
  jpeg_start_decompress(&c.decoder);
  // The colour profile is kept when the output has the source's colour model
  // (colour from colour, grey from grey).
  if (c.bytesPerPixel == c.decoder.num_components) c.profile.Read(&c.decoder);
  if (c.straight) return true;

  std::uint8_t** rows = c.image.rows();
  while (c.decoder.output_scanline < c.height) {
    const std::uint32_t done = c.decoder.output_scanline;
    jpeg_read_scanlines(&c.decoder, rows + done, c.height - done);
  }
  if (c.components == 4)
    ConvertFourComponentRows(rows, c.width, c.height, c.decoder.saw_Adobe_marker != 0, c.bytesPerPixel == 1);
  return true;
}

// Step 5: the photo made upright by its EXIF orientation.
bool MakeUpright(Conversion& c) {
  if (c.straight) return true;
  if (!TurnUpright(c.image, c.orientation, c.width, c.height, c.bytesPerPixel)) {
    c.text = kNoRowText;
    return false;
  }
  return true;
}

// `c.image` resized into `into` at `size`; false, with the text set, when
// the memory cannot be had.
bool ResizeImage(Conversion& c, ImageRows& into, PixelSize size) {
  if (into.Allocate(size.width, size.height, c.bytesPerPixel) == RowAllocation::kAllocated &&
      Resize(c.image.rows(), c.width, c.height, c.bytesPerPixel, into.rows(), size.width, size.height))
    return true;
  into.Free();
  c.text = kNoRowText;
  return false;
}

// Step 5b, for a size in pixels: the upright picture resized to it, so that
// the effects run on the picture as it will be written.
bool ResizeToTarget(Conversion& c) {
  if (c.target.width == 0 || (c.target.width == c.width && c.target.height == c.height)) return true;
  if (!ResizeImage(c, c.sized, c.target)) return false;
  c.image = std::move(c.sized);
  c.width = c.target.width;
  c.height = c.target.height;
  SetStoredSize(c, c.target);
  return true;
}

// Step 6: the effects, in place on the upright picture. One that cannot have
// its memory fails the file: no output ever lacks an effect it was asked for.
bool ApplyChain(Conversion& c) {
  if (c.straight) return true;
  if (!c.chain.Run(c.image.rows(), c.width, c.height, c.singleChannel, c.settings, platform::QueryTickCount())) {
    c.text = kNoRowText;
    return false;
  }
  return true;
}

// The output's own path, and the short working name it is written under:
// "~N.part" is never a JPEG name, so never another output, and never takes a
// name of 255 units past the limit.
bool BuildOutputPath(Conversion& c) {
  try {
    c.outputPath = JoinPath(c.dstFolder, c.outputName);
    c.workingPath = JoinPath(c.dstFolder, u"~" + DecimalText(++workingNameCounter) + u".part");
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The output file under its working name and the encoder set up to write
// it; the encoder is not started. False, with the text set, when the path or
// the file could not be had.
bool OpenOutput(Conversion& c) {
  c.encoder.err = SetUpErrorManager(c.err);
  jpeg_create_compress(&c.encoder);

  if (!BuildOutputPath(c)) {
    c.text = u"Failed to allocate memory. (ProcessImage() #3)";
    return false;
  }
  c.output = platform::CreateWorkingFile(c.workingPath, &c.working);
  if (!c.output.IsOpen()) {
    c.text = FileText(u"Failed to save a new file", c.fileName);
    return false;
  }
  c.outputCreated = true;

  AttachHandleDestination(&c.encoder, &c.output);
  c.encoder.image_width = c.width;
  c.encoder.image_height = c.height;
  c.encoder.input_components = c.bytesPerPixel;
  c.encoder.in_color_space = c.bytesPerPixel == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c.encoder);
  jpeg_set_quality(&c.encoder, QualityValue(c.settings.quality), TRUE);
  return true;
}

// The source's capture date, unless the options leave it out.
const CaptureDate* DateToWrite(const Conversion& c) { return c.settings.captureDate != 0 ? &c.date : nullptr; }

// A picture that nothing turns and the effects leave as it is goes straight
// from the decoder to the encoder, a strip at a time: the same bytes as
// holding it whole, without writing the whole picture to memory and reading
// it back.
void EncodeStraight(Conversion& c) {
  std::uint8_t** strip = c.image.rows();
  jpeg_start_compress(&c.encoder, TRUE);
  WriteCaptureDate(&c.encoder, DateToWrite(c));
  c.profile.Write(&c.encoder);
  while (c.decoder.output_scanline < c.height) {
    std::uint32_t n = 0;
    while (n < kStripRows && c.decoder.output_scanline < c.height)
      n += jpeg_read_scanlines(&c.decoder, strip + n, kStripRows - n);
    if (c.components == 4)
      ConvertFourComponentRows(strip, c.width, n, c.decoder.saw_Adobe_marker != 0, c.bytesPerPixel == 1);
    jpeg_write_scanlines(&c.encoder, strip, n);
  }
}

// One encode of `rows` (`size`, upright) at `quality` into `into`, with the
// user's turn. False when the turned copy could not be had.
bool EncodeInMemory(Conversion& c, const ImageRows& rows, PixelSize size, int quality, MemoryOutput& into) {
  AttachMemoryDestination(&c.encoder, &into);
  jpeg_set_quality(&c.encoder, quality, TRUE);
  if (!CompressRotated(&c.encoder, rows.rows(), static_cast<int>(size.width), static_cast<int>(size.height),
                       c.settings.rotation, c.turned, &c.profile, DateToWrite(c)))
    return false;
  jpeg_finish_compress(&c.encoder);
  return true;
}

// Step 7 under a file-size limit: the highest quality whose whole file fits,
// found by encoding in memory; when even the lowest kept quality does not
// fit, the picture as the effects left it resized to 90%, 81%, ... of its
// size until it does. The bytes that fit then go to the working file.
bool EncodeWithinLimit(Conversion& c) {
  if (!OpenOutput(c)) return false;
  c.encoded.cap = c.tried.cap = std::uint64_t{static_cast<std::uint32_t>(c.settings.maxKb)} * 1024;
  const ImageRows* rows = &c.image;
  PixelSize size{c.width, c.height};
  bool failed = false;
  // Each fitting quality the search finds is higher than the one before, so
  // the latest fitting encode is the one to keep.
  const auto fits = [&](int quality) {
    if (failed || !EncodeInMemory(c, *rows, size, quality, c.tried)) return !(failed = true);
    if (!c.tried.Fits()) return false;
    c.encoded.bytes.swap(c.tried.bytes);
    c.encoded.total = c.tried.total;
    return true;
  };
  int quality = HighestFittingQuality(0, 101, fits);
  for (int steps = 1; !failed && quality < kLowestLimitQuality; ++steps) {
    const PixelSize smaller = ShrunkSize({c.width, c.height}, steps);
    if (smaller.width == size.width && smaller.height == size.height) {
      // Nothing smaller to try: the best this size gives, below the kept lowest.
      quality = HighestFittingQuality(0, kLowestLimitQuality, fits);
      break;
    }
    c.sized.Free();
    if (!ResizeImage(c, c.sized, smaller)) return false;
    rows = &c.sized;
    size = smaller;
    quality = fits(kLowestLimitQuality) ? HighestFittingQuality(kLowestLimitQuality, 101, fits) : 0;
  }
  if (failed) return false;
  if (quality == 0) {
    c.text = FailureText(u"encode", c.fileName,
                         u"No file fits in " + DecimalText(c.settings.maxKb) + u" KB");
    return false;
  }
  c.tried.bytes = std::string();
  c.sized.Free();
  if (!c.output.Write(c.encoded.bytes.data(), static_cast<std::uint32_t>(c.encoded.bytes.size())))
    ERREXIT(&c.encoder, JERR_FILE_WRITE);
  c.encoded.bytes = std::string();
  c.chosenQuality = quality;
  SetStoredSize(c, size);
  return true;
}

// Step 7: the output under its working name, encoded with the user's turn.
bool EncodeWithTurn(Conversion& c) {
  if (c.settings.maxKb > 0) return EncodeWithinLimit(c);
  if (!OpenOutput(c)) return false;
  if (c.straight) {
    EncodeStraight(c);
    return true;
  }
  // A turned copy that cannot be had keeps the general text.
  return CompressRotated(&c.encoder, c.image.rows(), static_cast<int>(c.width), static_cast<int>(c.height),
                         c.settings.rotation, c.turned, &c.profile, DateToWrite(c));
}

// How many names a finished output tries before it gives up: each one was
// free a moment before, so only files made meanwhile take them.
constexpr int kNameTries = 100;

// The working file given the output's name, never over another file: a name
// found taken (made meanwhile, or one the file system holds the same as
// another) gives way to the next free one.
bool RenameIntoPlace(Conversion& c) {
  std::optional<OutputNames> own;  // numbers the asked name when the batch gave no names
  for (int tries = 0; tries < kNameTries; ++tries) {
    switch (platform::RenameWithoutReplacing(c.workingPath, c.outputPath)) {
      case platform::RenameResult::kRenamed:
        return true;
      case platform::RenameResult::kFailed:
        return false;
      case platform::RenameResult::kNameTaken:
        break;
    }
    if (c.names != nullptr) {
      c.outputName = c.names->Claim(JpegOutputName(c.fileName));
    } else {
      if (!own) own.emplace(c.dstFolder);
      c.outputName = own->Claim(c.askedName);
    }
    c.outputPath = JoinPath(c.dstFolder, c.outputName);
  }
  return false;
}

// Step 8: both files finished and closed, and the output given its own name.
bool Commit(Conversion& c) {
  const bool jpeg = c.format == PictureFormat::kJpeg;
  if (jpeg) jpeg_finish_decompress(&c.decoder);
  c.source.Close();
  // Under a file-size limit every encode was finished in memory.
  if (c.settings.maxKb <= 0) jpeg_finish_compress(&c.encoder);
  c.output.Close();
  if (!RenameIntoPlace(c)) {
    c.text = FileText(u"Failed to save a new file", c.fileName);
    return false;
  }
  c.working.End();
  c.outputComplete = true;
  c.image.Free();
  c.chain.ReleasePictureScratch();

  // Source size, then the decoded size as stored: before the upright turn
  // and the user's turn alike.
  FormatSizeText(c.sizeText, jpeg ? c.decoder.image_width : c.facts.width,
                 jpeg ? c.decoder.image_height : c.facts.height, c.decodedWidth, c.decodedHeight);
  return true;
}

// The steps in their order. A fatal library error in any of them jumps back
// to the setjmp here; nothing in the steps owns anything, `c` does.
Outcome RunSteps(Conversion& c) {
  if (setjmp(c.err.jump)) return Outcome::kLibraryError;
  const bool done = OpenSource(c) && ReadHeaderAndMetadata(c) && CheckLimitsAndTakeBudget(c) &&
                    DecodeAtScale(c) && MakeUpright(c) && ResizeToTarget(c) && ApplyChain(c);
  if (!done) return Outcome::kFailed;
  return EncodeWithTurn(c) && Commit(c) ? Outcome::kConverted : Outcome::kFailed;
}

}  // namespace

bool IsConvertibleName(std::u16string_view fileName) {
  if (HasJpegExtension(fileName)) return true;
  const std::u16string_view name = FileNamePart(fileName);
  if (name.find(u'.') == std::u16string_view::npos) return false;
  const std::u16string_view ext = ExtensionOf(name);
  for (std::u16string_view known : {u"heic", u"heif", u"hif", u"avif", u"png", u"webp"})
    if (EqualsIgnoringAsciiCase(ext, known)) return true;
  return false;
}

Converter::Converter()
    : kept_([](void* chain) { static_cast<EffectChain*>(chain)->ReleaseKept(); }, &chain_) {
  try {
    result_.line.reserve(kResultLineUnits);
  } catch (const std::bad_alloc&) {
    // taken at the first conversion instead
  }
}

void Converter::SetLine(std::u16string_view text) {
  std::size_t n = text.size() < kResultLineUnits ? text.size() : kResultLineUnits;
  // Never half of a surrogate pair at the cut.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
  // Within the room taken before, assigning asks for no memory.
  if (n > result_.line.capacity()) n = result_.line.capacity();
  result_.line.assign(text.data(), n);
}

const ConversionResult& Converter::Convert(const std::u16string& sourcePath, const std::u16string& dstFolder,
                                           const OutputSettings& settings, std::u16string_view outputName,
                                           OutputNames* names) {
  result_.converted = false;
  result_.diskFull = false;
  result_.quality = 0;
  result_.line.clear();
  try {
    result_.line.reserve(kResultLineUnits);
  } catch (const std::bad_alloc&) {
    // the line is cut to the room it has
  }
  const std::u16string_view fileName = FileNamePart(sourcePath);
  if (outputName.empty()) outputName = fileName;

  // A text or path whose memory cannot be had ends this file with the general
  // text; the conversion's owner still releases everything.
  Conversion c(sourcePath, fileName, dstFolder, outputName, names, settings, chain_, kept_);
  if (decodingThreads_) c.decodingThreads = &decodingThreads_;
  try {
    c.outputName.assign(outputName);
    const Outcome outcome = RunSteps(c);
    result_.outputName.swap(c.outputName);
    if (outcome == Outcome::kLibraryError) {
      // The destination raises the write error right after the failed write.
      result_.diskFull = c.err.pub.msg_code == JERR_FILE_WRITE && platform::WriteFailedForLackOfSpace();
      c.text = FailureText(c.err.failedInDecoder ? u"decode" : u"encode", fileName, Utf8ToUtf16(c.err.fatalMessage));
    } else if (outcome == Outcome::kConverted) {
      c.text = c.sizeText;
      // A damaged source still converts, but its line says what the library saw.
      if (c.err.warned) c.text += u" (warning: " + Utf8ToUtf16(c.err.firstWarning) + u")";
    }
    result_.converted = outcome == Outcome::kConverted;
    result_.quality = result_.converted ? c.chosenQuality : 0;
    SetLine(c.text.empty() ? std::u16string_view(kProcessError) : c.text);
  } catch (const std::bad_alloc&) {
    // An output that got its own name is whole: only its line is shorter.
    result_.converted = c.outputComplete;
    result_.quality = c.outputComplete ? c.chosenQuality : 0;
    SetLine(c.outputComplete ? std::u16string_view(c.sizeText) : std::u16string_view(kProcessError));
  }
  return result_;
}

bool CompressRotated(j_compress_ptr encoder, std::uint8_t* const* rows, int width, int height,
                     int rotation, ImageRows& turned, const IccProfile* profile, const CaptureDate* date) {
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
  WriteCaptureDate(encoder, date);
  if (profile != nullptr) profile->Write(encoder);
  jpeg_write_scanlines(encoder, output, static_cast<JDIMENSION>(targetHeight));
  turned.Free();
  return true;
}

}  // namespace korvane
