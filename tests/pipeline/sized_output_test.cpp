// Sizes in pixels and the file-size limit through the converter: the file
// as written has the asked size, the resize stays close to one from the
// full decode, and a limited file is the highest quality that fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "image/resize.h"
#include "pipeline/converter.h"
#include "platform/text.h"
#include "support/allocation_failures.h"
#include "support/jpeg_fixtures.h"
#include "support/picture_fixtures.h"

namespace korvane {
namespace {

using testing::DecodedJpeg;
using testing::DecodeJpeg;
using testing::MakeJpeg;
using testing::ReadBytes;
using testing::SamplePath;
using testing::ScratchFolder;
using testing::WriteBytes;

constexpr int kExif = JPEG_APP0 + 1;

OutputSettings Sized(int mode, int a, int b = 0, int rotation = kRotateNone) {
  OutputSettings s;
  s.sizeMode = mode;
  if (mode == kSizeLongEdge) s.longEdge = a;
  s.fitWidth = a;
  s.fitHeight = b;
  s.rotation = rotation;
  s.captureDate = 0;
  return s;
}

struct Converted {
  bool ok;
  std::string line;
  int quality;
  std::vector<std::uint8_t> bytes;
};

Converted Convert(const std::u16string& source, const ScratchFolder& folder, const OutputSettings& s) {
  Converter converter;
  const std::u16string out = folder.path() + u"/out";
  const ConversionResult& r = converter.Convert(source, out, s);
  return {r.converted, Utf16ToUtf8(r.line), r.quality, r.converted ? ReadBytes(out + u"/" + r.outputName) : std::vector<std::uint8_t>{}};
}

// Row pointers into a decoded picture's pixels.
std::vector<std::uint8_t*> RowsOf(DecodedJpeg& d) {
  std::vector<std::uint8_t*> rows;
  for (int y = 0; y < d.height; ++y) rows.push_back(&d.pixels[std::size_t(y) * d.width * d.components]);
  return rows;
}

// The converter's encode of that picture, bare: the same defaults, no markers.
std::vector<std::uint8_t> Encode(const DecodedJpeg& d, int quality) {
  testing::FixtureOptions o;
  o.width = d.width;
  o.height = d.height;
  o.pixels = d.pixels;
  o.quality = quality;
  return MakeJpeg(o);
}

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
  return 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

TEST(SizedOutput, TheFileAsWrittenHasTheAskedSize) {
  ScratchFolder folder;
  folder.MakeSubfolder(u"out");
  testing::FixtureOptions turned;  // stored 640 x 480, upright 480 x 640
  turned.width = 640;
  turned.height = 480;
  turned.markers.push_back({kExif, testing::MakeExifSegment({})});
  testing::FixtureOptions plain;
  plain.width = 640;
  plain.height = 480;
  testing::PngFixture png;
  png.width = 640;
  png.height = 480;
  for (int i = 0; i < 640 * 480 * 3; ++i) png.samples.push_back(static_cast<std::uint16_t>(i * 7 % 251));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char16_t* name;
    OutputSettings settings;
    const char* line;
    int width, height;
  };
  const Case cases[] = {
      {"long edge", MakeJpeg(plain), u"a.jpg", Sized(kSizeLongEdge, 100), "640 x 480 -> 100 x 75", 100, 75},
      {"box fitted after a quarter turn", MakeJpeg(plain), u"b.jpg", Sized(kSizeFit, 100, 50, kRotateClockwise),
       "640 x 480 -> 50 x 38", 38, 50},
      {"upright by EXIF first", MakeJpeg(turned), u"c.jpg", Sized(kSizeLongEdge, 100), "640 x 480 -> 100 x 75",
       75, 100},
      {"free side of a box", MakeJpeg(plain), u"d.jpg", Sized(kSizeFit, 0, 30), "640 x 480 -> 40 x 30", 40, 30},
      {"never enlarged", MakeJpeg(plain), u"e.jpg", Sized(kSizeLongEdge, 1600), "640 x 480 -> 640 x 480", 640, 480},
      {"another format", testing::MakePng(png), u"f.png", Sized(kSizeLongEdge, 201), "640 x 480 -> 201 x 151", 201,
       151},
  };
  for (const Case& c : cases) {
    const std::u16string path = folder.File(c.name);
    ASSERT_TRUE(WriteBytes(path, c.file));
    const Converted r = Convert(path, folder, c.settings);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.line;
    EXPECT_EQ(r.line, c.line) << c.what;
    const DecodedJpeg out = DecodeJpeg(r.bytes);
    EXPECT_EQ(out.width, c.width) << c.what;
    EXPECT_EQ(out.height, c.height) << c.what;
    EXPECT_EQ(r.quality, 0) << c.what;
  }
}

// The DCT scaling before the resize loses little: the output stays close to
// the same resize of the whole decode.
TEST(SizedOutput, ShrinkOnLoadStaysCloseToResizingTheFullDecode) {
  ScratchFolder folder;
  folder.MakeSubfolder(u"out");
  const std::u16string sample = SamplePath("seeding_by_Clements_Engelhardt.jpg");
  OutputSettings s = Sized(kSizeLongEdge, 600);
  s.quality = 0;
  const Converted r = Convert(sample, folder, s);
  ASSERT_TRUE(r.ok) << r.line;
  const DecodedJpeg out = DecodeJpeg(r.bytes);
  DecodedJpeg full = DecodeJpeg(ReadBytes(sample));
  ASSERT_EQ(std::max(out.width, out.height), 600);
  std::vector<std::uint8_t> ref(static_cast<std::size_t>(out.width * out.height * 3));
  std::vector<std::uint8_t*> refRows;
  for (int y = 0; y < out.height; ++y) refRows.push_back(&ref[static_cast<std::size_t>(y * out.width * 3)]);
  ASSERT_TRUE(Resize(RowsOf(full).data(), std::uint32_t(full.width), std::uint32_t(full.height), 3, refRows.data(),
                     std::uint32_t(out.width), std::uint32_t(out.height)));
  EXPECT_GT(Psnr(out.pixels, ref), 36.0);
}

// Every file within its limit, written at the highest quality that fits:
// the same bytes as an encode at that quality, while the next one up is too
// large. A limit that no quality from 10 up meets makes the picture smaller.
TEST(SizedOutput, AFileSizeLimitTakesTheHighestQualityThatFits) {
  ScratchFolder folder;
  folder.MakeSubfolder(u"out");
  const std::u16string sample = SamplePath("Kleiber_by_Lukas_Baubkus.jpg");
  const DecodedJpeg quarter = DecodeJpeg(ReadBytes(sample), 4);
  for (int kb : {40, 100, 400}) {
    OutputSettings s;
    s.scale = 2;
    s.captureDate = 0;
    s.maxKb = kb;
    const Converted r = Convert(sample, folder, s);
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_LE(r.bytes.size(), std::size_t(kb) * 1024) << kb;
    ASSERT_GE(r.quality, 10) << kb;
    EXPECT_TRUE(r.bytes == Encode(quarter, r.quality)) << kb;
    if (r.quality < 100) {
      EXPECT_GT(Encode(quarter, r.quality + 1).size(), std::size_t(kb) * 1024) << kb;
    }
  }
  OutputSettings tiny = Sized(kSizeFit, 1000, 1000, kRotateClockwise);
  tiny.maxKb = 10;
  const Converted r = Convert(sample, folder, tiny);
  ASSERT_TRUE(r.ok) << r.line;
  EXPECT_LE(r.bytes.size(), 10u * 1024);
  EXPECT_GE(r.quality, 10);
  const DecodedJpeg out = DecodeJpeg(r.bytes);
  EXPECT_LT(std::max(out.width, out.height), 1000);
  // The line gives the size as written before the turn.
  EXPECT_NE(r.line.find(" -> " + std::to_string(out.height) + " x " + std::to_string(out.width)), std::string::npos)
      << r.line;
}

// The resize and the encodes in memory take memory of their own: a failure
// of any of it ends in the file's line and leaves no output behind.
TEST(SizedOutput, EveryFailedAllocationEndsInTheResult) {
  ScratchFolder folder;
  const std::u16string src = folder.File(u"a.jpg");
  ASSERT_TRUE(WriteBytes(src, MakeJpeg({})));
  OutputSettings s = Sized(kSizeLongEdge, 20);
  s.maxKb = 10;
  int failures = 0;
  Converter converter;
  for (long n = 0;; ++n) {
    ScratchFolder out;
    testing::FailOneAllocation(n);
    const ConversionResult& r = converter.Convert(src, out.path(), s);
    const bool used = testing::FailOneAllocation(-1);
    const std::string line = Utf16ToUtf8(r.line);
    if (!used) {
      EXPECT_TRUE(r.converted) << line;
      EXPECT_EQ(line, "64 x 48 -> 20 x 15");
      EXPECT_EQ(r.quality, 100);
      break;
    }
    ++failures;
    if (!r.converted) {
      EXPECT_TRUE(line == "Error occurred during image process." || line.rfind("Failed to allocate memory.", 0) == 0 ||
                  line.rfind("Failed to encode \"a.jpg\": Insufficient memory", 0) == 0)
          << n << ": " << line;
    }
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(out.path()))) {
      (void)e;
      ++left;
    }
    EXPECT_EQ(left, r.converted ? 1u : 0u) << n;
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace korvane
