// PNG, WebP, HEIF and AVIF sources through the converter: each output equals the JPEG
// the library's encoder makes, with the converter's settings, of the
// picture the decoder itself gives (over white, averaged down to 1/N, made
// upright), with the file's profile; failures are one line and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "effects/gray_level.h"
#include "image/rotate.h"
#include "pipeline/capture_date.h"
#include "pipeline/converter.h"
#include "pipeline/heif_source.h"
#include "platform/text.h"
#include "support/allocation_failures.h"
#include "support/image_budget.h"
#include "support/jpeg_fixtures.h"
#include "support/picture.h"
#include "support/picture_fixtures.h"

namespace korvane {
namespace {

using testing::PngFixture;
using testing::WebpFixture;

// Returns count bytes, each rng() % (top + 1), so top 15 yields palette indices 0..15 and top 255
// any byte; the seed fixes the sequence, so every run builds the same fixtures.
std::vector<std::uint8_t> Random(std::size_t count, unsigned top, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(count);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng() % (top + 1));
  return v;
}
// Same as Random but 16-bit, so one generator feeds both 8-bit and 16-bit PNG samples; each case
// passes its own seed so no two fixtures share pixels.
std::vector<std::uint16_t> Samples(std::size_t count, unsigned top, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint16_t> v(count);
  for (auto& s : v) s = static_cast<std::uint16_t>(rng() % (top + 1));
  return v;
}
// Maps 0..65535 to 0..255 with rounding: 65535 gives (16711425 + 32767) / 65535 = 255, and 32768
// gives 8388607 / 65535 = 128. This is the 8-bit picture the 16-bit PNG cases expect.
std::vector<std::uint8_t> Rounded16(const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint8_t> v;
  for (unsigned s : samples) v.push_back(static_cast<std::uint8_t>((s * 255 + 32767) / 65535));
  return v;
}
// Narrows each sample to one byte by plain conversion, so it is only meaningful for samples drawn
// with top 255 or less.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint16_t>& samples) {
  return std::vector<std::uint8_t>(samples.begin(), samples.end());
}

// A real RGB profile: the one the reference build takes out of a photo.
std::string RgbProfile() {
  // The profile bytes are kept as a std::string because that is how the fixtures and Case hold an
  // ICC profile.
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(testing::ReferencePath("icc_source.jpg.icc"));
  return std::string(bytes.begin(), bytes.end());
}
// Drops the first six bytes of the segment MakeExifSegment builds; PNG eXIf and WebP EXIF fixtures
// take what follows them.
std::string BareTiff(unsigned orientation) {
  testing::ExifOptions o;
  o.orientation = orientation;
  return testing::MakeExifSegment(o).substr(6);
}

// A source file and the opaque 8-bit picture its decoder gives.
struct Case {
  // Label printed with every failed expectation.
  const char* what;
  // The encoded source as written to disk.
  std::vector<std::uint8_t> file;
  // Size and channel count (1 or 3) of the decoded picture; the test checks picture.size() equals
  // width * height * channels.
  int width, height, channels;
  // Opaque 8-bit pixels, row after row; empty marks a case whose fixture could not be decoded.
  std::vector<std::uint8_t> picture;
  // EXIF orientation the converter must apply; Png always gives 1, so the PNG eXIf case sets it
  // after push_back.
  int orientation = 1;
  // Profile the output must carry; empty means Expected adds no ICC markers.
  std::string icc;
  std::vector<std::uint8_t> exif;  // an APP1 payload whose date the output carries
};

// PNG cases carry no exif bytes, so Expected never adds a date block for them.
Case Png(const char* what, PngFixture f, std::vector<std::uint8_t> picture, int channels) {
  return {what, testing::MakePng(f), f.width, f.height, channels, std::move(picture), 1, f.icc};
}
// The expected picture is what the WebP decoder itself gives for the first picture, laid over
// white, so lossy artifacts cannot cause a mismatch.
Case Webp(const char* what, const WebpFixture& f) {
  return {what, testing::MakeWebp(f), f.width, f.height, 3,
          testing::OverWhite(testing::DecodeWebpFirstPicture(f), 3), 1, f.icc};
}

// Fixtures come from the directory fixed at build time; the path is turned into UTF-16 for
// ReadBytes.
std::vector<std::uint8_t> HeifFixture(const std::string& name) {
  return testing::ReadBytes(Utf8ToUtf16(std::string(KORVANE_HEIF_FIXTURES_DIR) + "/" + name));
}

// A HEIF or AVIF fixture and what its own source decodes it to (checked
// against libheif's converter in heif_source_test.cpp): upright by the
// container, any EXIF orientation left unapplied.
Case Heif(const char* what, const std::string& name) {
  // The picture starts empty, so any early return yields a case the main test's ASSERT_FALSE
  // rejects with its label.
  Case c{what, HeifFixture(name), 0, 0, 3, {}, 1, {}, {}};
  HeifSource source;
  PictureFacts facts;
  std::string error;
  // Opens with a limit of 256u << 20 = 268435456; any result other than kOk returns the empty
  // case.
  if (source.Open(c.file.data(), c.file.size(), 256u << 20, &facts, &error) != HeifOpen::kOk) return c;
  c.width = static_cast<int>(facts.width), c.height = static_cast<int>(facts.height);
  // Grey sources decode to one channel, all others to three.
  c.channels = facts.gray ? 1 : 3;
  c.icc.assign(facts.icc.begin(), facts.icc.end());
  c.exif = facts.exif;
  c.picture.resize(std::size_t(c.width) * c.height * c.channels);
  // One pointer per row into picture, each width * channels bytes apart, so Decode writes straight
  // into the buffer.
  std::vector<std::uint8_t*> rows;
  for (int y = 0; y < c.height; ++y) rows.push_back(c.picture.data() + std::size_t(y) * c.width * c.channels);
  // A failed decode clears the picture, again caught by the main test's assertion.
  if (!source.Decode(rows.data(), &error)) c.picture.clear();
  return c;
}

// Each pair is a label and a fixture file name; each file is opened and decoded once, here, and
// the result reused for all scales.
std::vector<Case> HeifCases() {
  std::vector<Case> cases;
  for (const auto& [what, name] : std::vector<std::pair<const char*, const char*>>{
           {"HEIC", "plain.heic"}, {"AVIF", "plain.avif"}, {"HEIC 10-bit", "ten.heic"}, {"AVIF 10-bit", "ten.avif"},
           {"HEIC alpha", "alpha.heic"}, {"AVIF alpha", "alpha.avif"}, {"HEIC grey", "grey.heic"},
           {"AVIF grey", "grey.avif"}, {"AVIF grid", "grid.avif"}, {"AVIF irot", "irot.avif"},
           {"AVIF imir", "imir.avif"}, {"AVIF clap + irot", "clap_irot.avif"}, {"HEIC ICC", "icc.heic"},
           {"AVIF ICC", "icc.avif"}, {"AVIF nclx P3", "p3.avif"},
           {"AVIF EXIF orientation 6 + date, the orientation unapplied", "exif_date.avif"}})
    cases.push_back(Heif(what, name));
  return cases;
}

// All PNG and WebP fixtures are 13 x 11, odd on both sides, so every reduction has a partial last
// block; f = {} before each case keeps earlier fields from leaking in.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  const int w = 13, h = 11;
  const std::size_t px = w * h;
  PngFixture f;
  f.samples = Samples(px * 3, 255, 1);
  cases.push_back(Png("PNG RGB", f, Bytes(f.samples), 3));

  f = {};
  f.colorType = 0;
  f.samples = Samples(px, 255, 2);
  cases.push_back(Png("PNG grey", f, Bytes(f.samples), 1));

  f = {};
  f.colorType = 4;
  f.samples = Samples(px * 2, 255, 3);
  // Two samples per pixel, grey and alpha; OverWhite with one colour channel gives the expected
  // grey picture.
  cases.push_back(Png("PNG grey + alpha", f, testing::OverWhite(Bytes(f.samples), 1), 1));

  f = {};
  f.colorType = 3;
  f.bitDepth = 4;
  f.samples = Samples(px, 15, 4);
  // Sixteen RGB entries, but only the first five have tRNS alpha; the loop below gives index 2
  // alpha 128 and any index from 5 up alpha 255.
  f.palette = Random(16 * 3, 255, 5);
  f.paletteAlpha = {0, 255, 128, 1, 200};
  std::vector<std::uint8_t> rgba;
  // Builds the RGBA the palette decodes to, which OverWhite then lays over white as three
  // channels.
  for (unsigned i : f.samples) {
    rgba.insert(rgba.end(), f.palette.begin() + i * 3, f.palette.begin() + i * 3 + 3);
    rgba.push_back(i < f.paletteAlpha.size() ? f.paletteAlpha[i] : 255);
  }
  cases.push_back(Png("PNG 4-bit palette + tRNS", f, testing::OverWhite(rgba, 3), 3));

  f = {};
  f.bitDepth = 16;
  f.samples = Samples(px * 3, 65535, 6);
  cases.push_back(Png("PNG 16-bit RGB", f, Rounded16(f.samples), 3));

  f = {};
  f.colorType = 0;
  f.bitDepth = 16;
  f.interlaced = true;
  f.samples = Samples(px, 65535, 7);
  cases.push_back(Png("PNG interlaced 16-bit grey", f, Rounded16(f.samples), 1));

  f = {};
  f.colorType = 6;
  f.interlaced = true;
  f.samples = Samples(px * 4, 255, 8);
  cases.push_back(Png("PNG interlaced RGBA", f, testing::OverWhite(Bytes(f.samples), 3), 3));

  f = {};
  f.samples = Samples(px * 3, 255, 9);
  f.icc = RgbProfile();
  cases.push_back(Png("PNG iCCP", f, Bytes(f.samples), 3));

  f = {};
  f.samples = Samples(px * 3, 255, 10);
  f.exif = BareTiff(6);
  cases.push_back(Png("PNG eXIf orientation 6", f, Bytes(f.samples), 3));
  // Png always records orientation 1, so it is corrected after the case is added.
  cases.back().orientation = 6;

  f = {};
  f.samples = Samples(px * 3, 255, 13);
  PngFixture frame;
  frame.width = 7;
  frame.height = 5;
  frame.samples = Samples(7 * 5 * 3, 255, 14);
  // Frame rows are 7 * 3 = 21 bytes; byte x of frame row y goes to ((y + 2) * 13 + 3) * 3 + x, so
  // row 0 starts at byte (2 * 13 + 3) * 3 = 87.
  std::vector<std::uint8_t> canvas(px * 3, 255);  // the frame at 3, 2, white around it
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 21; ++x) canvas[((y + 2) * w + 3) * 3 + x] = static_cast<std::uint8_t>(frame.samples[y * 21 + x]);
  cases.push_back({"APNG whose default image is no frame: its first frame",
                   testing::MakeApngBehindStill(testing::MakePng(f), testing::MakePng(frame), 3, 2), w, h, 3, canvas, 1, {}});

  // Without a WebP encoder only the PNG cases are tested.
  if (!testing::CanMakeWebp()) return cases;
  testing::Picture photo(w, h, 4);
  photo.FillPhotoLike(11);
  std::vector<std::uint8_t> pixels;
  for (const auto& row : photo.data) pixels.insert(pixels.end(), row.begin(), row.end());
  WebpFixture wf;
  wf.rgba = pixels;
  // Every fourth byte from index 3 is alpha; setting it to 255 makes the first WebP cases opaque.
  for (std::size_t i = 3; i < wf.rgba.size(); i += 4) wf.rgba[i] = 255;
  cases.push_back(Webp("WebP lossy", wf));
  wf.lossless = true;
  cases.push_back(Webp("WebP lossless", wf));
  // A copy of the lossless fixture, so the profile and EXIF do not carry into the alpha cases
  // below.
  WebpFixture tagged = wf;
  tagged.icc = RgbProfile();
  tagged.exif = BareTiff(6);
  cases.push_back(Webp("WebP ICCP + EXIF orientation 6", tagged));
  cases.back().orientation = 6;

  // Restores FillPhotoLike's own alpha while lossless is still true.
  wf.rgba = pixels;  // a photo-like alpha channel
  wf.alpha = true;
  cases.push_back(Webp("WebP lossless alpha", wf));
  wf.rgba2 = Random(px * 4, 255, 12);
  cases.push_back(Webp("WebP animation, its first frame", wf));
  // The second frame is cleared so the lossy alpha case is a still.
  wf.rgba2.clear();
  wf.lossless = false;
  cases.push_back(Webp("WebP lossy alpha", wf));
  return cases;
}

// What the converter must write: the picture averaged down to 1/n, made
// upright, encoded as the library's tools would with the same quality.
std::vector<std::uint8_t> Expected(const Case& c, int n, int quality, bool date = true) {
  // Output sides round up: at n 2 a 13 x 11 picture becomes 7 x 6.
  const int w = (c.width + n - 1) / n, h = (c.height + n - 1) / n;
  const std::vector<std::uint8_t> reduced = testing::BoxAverage(c.picture, c.width, c.height, c.channels, n);
  testing::Picture stored(w, h, c.channels);
  // Copies the reduced buffer into a Picture row by row, because OrientRows works on row pointers.
  for (int y = 0; y < h; ++y)
    std::copy_n(reduced.begin() + std::size_t(y) * w * c.channels, w * c.channels, stored.At(0, y));
  // For a side-swapping orientation such as 6 the upright picture is h wide and w high.
  const bool swaps = OrientationSwapsSides(c.orientation);
  testing::Picture upright(swaps ? h : w, swaps ? w : h, c.channels);
  // Orientation 1 copies the stored picture unchanged.
  if (c.orientation == 1)
    upright = stored;
  else
    OrientRows(c.orientation, c.channels == 1, upright.Rows(), stored.Rows(), w, h);

  testing::FixtureOptions o;
  o.width = upright.width;
  o.height = upright.height;
  o.input = c.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  o.quality = quality;
  for (const auto& row : upright.data) o.pixels.insert(o.pixels.end(), row.begin(), row.end());
  // The date block is added only when requested and when the case's exif holds a date; PNG and
  // WebP cases carry none, so only HEIF fixtures with EXIF get one.
  CaptureDate when;
  std::uint8_t block[kCaptureDateBlockBytes];
  if (date && ParseExifCaptureDate(c.exif.data(), c.exif.size(), &when))
    o.markers.push_back({JPEG_APP0 + 1, std::string(block, block + MakeCaptureDateBlock(when, block))});
  // The profile goes in as ICC chunks after the date marker, in the order the converter must write
  // them.
  if (!c.icc.empty())
    for (auto& chunk : testing::MakeIccChunks(c.icc, 65519)) o.markers.push_back(std::move(chunk));
  // The whole JPEG is compared byte for byte, so markers, their order and the quality must all
  // match.
  return testing::MakeJpeg(o);
}

// ok copies converted, line the one-line report in UTF-8, output the written file or nothing.
struct Result {
  bool ok;
  std::string line;
  std::vector<std::uint8_t> output;
};

// Sources written into a scratch folder and converted into its "out",
// each output read and removed.
struct Folder {
  // scratch is declared before out, so it is built first; out's initializer depends on that order.
  testing::ScratchFolder scratch;
  std::u16string out = scratch.MakeSubfolder(u"out");

  Result Convert(const std::u16string& name, const std::vector<std::uint8_t>& bytes,
                 const OutputSettings& settings = {}) {
    // Each call overwrites the source under the given name, so one Folder serves many conversions.
    const std::u16string source = scratch.File(name);
    EXPECT_TRUE(testing::WriteBytes(source, bytes));
    Converter converter;
    const ConversionResult& r = converter.Convert(source, out, settings);
    Result result{r.converted, Utf16ToUtf8(r.line), {}};
    // Uses the name the converter reports, falling back to the source name when that is empty.
    const std::u16string written = out + u"/" + (r.outputName.empty() ? name : r.outputName);
    if (testing::FileExists(written)) {
      result.output = testing::ReadBytes(written);
      // The output is deleted so the next conversion starts with out empty.
      std::filesystem::remove(std::filesystem::path(written));
    }
    return result;
  }
};

// Every case runs at scales 0, 1 and 3, always saved as p.png whatever its format, since the
// content chooses the decoder.
TEST(PictureSources, OutputsEqualTheLibrarysEncodingOfTheDecodedPicture) {
  Folder folder;
  std::vector<Case> cases = Cases();
  for (Case& c : HeifCases()) cases.push_back(std::move(c));
  for (const Case& c : cases) {
    // Stops on a fixture that did not build or decode, before its size is trusted.
    ASSERT_FALSE(c.file.empty() || c.picture.empty()) << c.what;
    ASSERT_EQ(c.picture.size(), std::size_t(c.width) * c.height * c.channels) << c.what;
    for (int scale : {0, 1, 3}) {
      OutputSettings s;
      s.scale = scale;
      const int n = ScaleDenominator(scale);
      const Result r = folder.Convert(u"p.png", c.file, s);
      ASSERT_TRUE(r.ok) << c.what << ": " << r.line;
      // The report is "W x H -> w x h"; e.g. 13 x 11 at n 2 must read "13 x 11 -> 7 x 6".
      EXPECT_EQ(r.line, std::to_string(c.width) + " x " + std::to_string(c.height) + " -> " +
                            std::to_string((c.width + n - 1) / n) + " x " + std::to_string((c.height + n - 1) / n))
          << c.what;
      EXPECT_TRUE(r.output == Expected(c, n, QualityValue(s.quality))) << c.what << " at 1/" << n;
    }
  }
}

// What a HEIF or AVIF states beside its pixels: its own profile carried byte
// for byte, nclx P3 given a made one, the EXIF date kept (and left out when
// asked) while its orientation is not applied; the grey mode drops the profile.
TEST(PictureSources, AHeifsProfileAndDateReachTheOutputAsStated) {
  // Each fixture is decoded once by Heif and reused for the profile checks and the conversions.
  Folder folder;
  const Case icc = Heif("HEIC ICC", "icc.heic"), p3 = Heif("AVIF nclx P3", "p3.avif");
  const Case dated = Heif("AVIF EXIF date", "exif_date.avif");
  const std::vector<std::uint8_t> profile = HeifFixture("profile.icc");
  // The HEIC's profile must match the stand-alone profile.icc byte for byte.
  EXPECT_EQ(icc.icc, std::string(profile.begin(), profile.end()));
  EXPECT_FALSE(p3.icc.empty());
  // An nclx sRGB file gets no made profile, unlike P3.
  EXPECT_EQ(Heif("AVIF nclx sRGB", "srgb.avif").icc, "");
  CaptureDate when;
  ASSERT_TRUE(ParseExifCaptureDate(dated.exif.data(), dated.exif.size(), &when));
  EXPECT_STREQ(when.dateTime, "2024:03:05 07:08:09");

  OutputSettings s;
  s.scale = 0;
  // captureDate 0 turns the date off, so the expected JPEG is built with date false.
  s.captureDate = 0;
  Result r = folder.Convert(u"d.avif", dated.file, s);
  ASSERT_TRUE(r.ok) << r.line;
  // Scale 0 leaves the 40 x 24 picture at its size.
  EXPECT_EQ(r.line, "40 x 24 -> 40 x 24");
  EXPECT_TRUE(r.output == Expected(dated, 1, QualityValue(s.quality), false));

  s.colorMode = kColorGrayscale;
  // Each colour picture is made grey pixel by pixel with GrayLevel; the grey Case has no icc and
  // no exif, so neither profile nor date is expected.
  for (const Case* c : {&icc, &p3}) {
    r = folder.Convert(u"g.heic", c->file, s);
    ASSERT_TRUE(r.ok) << c->what << ": " << r.line;
    Case gray{"grey", {}, c->width, c->height, 1, {}, 1, {}, {}};
    for (std::size_t i = 0; i < c->picture.size(); i += 3)
      gray.picture.push_back(GrayLevel(c->picture[i], c->picture[i + 1], c->picture[i + 2]));
    EXPECT_TRUE(r.output == Expected(gray, 1, QualityValue(s.quality))) << c->what;
  }
}

// A single HEIF's tiles may spread over the processors the batch leaves
// idle: the converter asks just before it decodes, and only for a picture
// that can use them.
TEST(PictureSources, TheConverterAsksHowManyThreadsJustBeforeAHeifDecodes) {
  Folder folder;
  int asked = 0;
  Converter converter;
  // The callback bumps asked and returns asked + 1, so its first call asks for two threads; asked
  // counts the calls.
  converter.SetDecodingThreads([&] { return static_cast<std::uint32_t>(++asked + 1); });
  const Case grid = Heif("AVIF grid", "grid.avif");
  const std::u16string source = folder.scratch.File(u"grid.avif");
  ASSERT_TRUE(testing::WriteBytes(source, grid.file));
  const ConversionResult& r = converter.Convert(source, folder.out, OutputSettings{});
  EXPECT_TRUE(r.converted) << Utf16ToUtf8(r.line);
  EXPECT_EQ(asked, 1);
  OutputSettings full;
  full.scale = 0;
  // Default settings are compared with a 1/2 reduction, at the quality the default settings carry.
  EXPECT_TRUE(testing::ReadBytes(folder.out + u"/" + r.outputName) == Expected(grid, 2, QualityValue(full.quality)));
  const std::u16string jpeg = folder.scratch.File(u"j.jpg");
  ASSERT_TRUE(testing::WriteBytes(jpeg, testing::MakeJpeg({})));
  // A JPEG source, saved under the given output name, must not call the callback, so asked stays
  // 1.
  EXPECT_TRUE(converter.Convert(jpeg, folder.out, OutputSettings{}, u"j2.jpg").converted);
  EXPECT_EQ(asked, 1);
}

// The grey mode: colour averaged first, then made grey as a CMYK photo's
// is, and the colour profile left out.
TEST(PictureSources, TheGreyModeDropsTheColourProfile) {
  // The RGB picture is averaged at 2 first, then made grey; Expected then runs at n 1 so nothing
  // is averaged twice.
  Folder folder;
  PngFixture f;
  f.samples = Samples(13 * 11 * 3, 255, 40);
  f.icc = RgbProfile();
  OutputSettings s;
  s.colorMode = kColorGrayscale;
  const Result r = folder.Convert(u"g.png", testing::MakePng(f), s);
  ASSERT_TRUE(r.ok) << r.line;
  const std::vector<std::uint8_t> reduced = testing::BoxAverage(Bytes(f.samples), 13, 11, 3, 2);
  // 13 x 11 at 1/2 is 7 x 6; the empty icc means no profile is expected.
  Case gray{"grey", {}, 7, 6, 1, {}, 1, {}};
  for (std::size_t i = 0; i < reduced.size(); i += 3)
    gray.picture.push_back(GrayLevel(reduced[i], reduced[i + 1], reduced[i + 2]));
  EXPECT_TRUE(r.output == Expected(gray, 1, QualityValue(s.quality)));
}

// The content decides, not the name: a PNG named .jpg and a JPEG named .png
// give what they give under their own names.
TEST(PictureSources, TheFirstBytesChooseTheDecoder) {
  // The same bytes under each name must give the same output.
  Folder folder;
  PngFixture f;
  f.samples = Samples(13 * 11 * 3, 255, 20);
  const std::vector<std::uint8_t> png = testing::MakePng(f);
  const std::vector<std::uint8_t> jpeg = testing::MakeJpeg({});
  const Result pngAsPng = folder.Convert(u"a.png", png), pngAsJpg = folder.Convert(u"a.jpg", png);
  // An upper-case extension on a JPEG is still accepted.
  const Result jpegAsJpg = folder.Convert(u"b.jpg", jpeg), jpegAsPng = folder.Convert(u"b.PNG", jpeg);
  ASSERT_TRUE(pngAsJpg.ok && jpegAsPng.ok) << pngAsJpg.line << " / " << jpegAsPng.line;
  EXPECT_TRUE(pngAsJpg.output == pngAsPng.output);
  EXPECT_TRUE(jpegAsPng.output == jpegAsJpg.output);

  // The table checks that extensions are matched whatever their case, that a bare "png" is
  // rejected, that only the last extension counts, and that GIF is not taken.
  for (const auto& [name, convertible] : std::vector<std::pair<std::u16string, bool>>{
           {u"a.PNG", true}, {u"b.WebP", true}, {u"c.heic", true}, {u"d.HEIF", true}, {u"e.hif", true},
           {u"f.avif", true}, {u"g.txt", false}, {u"png", false}, {u"h.png.txt", false}, {u"i.gif", false}})
    EXPECT_EQ(IsConvertibleName(name), convertible) << Utf16ToUtf8(name);
}

// Every broken file must fail with a single line, leave no output and not disturb the next
// conversion.
TEST(PictureSources, BrokenFilesFailAloneWithOneLineAndNoOutput) {
  Folder folder;
  PngFixture f;
  f.samples = Samples(13 * 11 * 3, 255, 30);
  const std::vector<std::uint8_t> png = testing::MakePng(f);
  WebpFixture wf;
  wf.rgba = Random(13 * 11 * 4, 255, 31);
  const std::vector<std::uint8_t> webp = testing::MakeWebp(wf);
  std::vector<std::uint8_t> badCrc = png;
  badCrc[29] ^= 1;  // IHDR's CRC
  std::vector<std::uint8_t> badWebp = webp;
  // Everything past byte 30 becomes an i * 37 pattern; the expected message is nullptr because
  // only the prefix is checked.
  for (std::size_t i = 30; i < badWebp.size(); ++i) badWebp[i] = static_cast<std::uint8_t>(i * 37);

  // A text chunk right after the header that claims 1.5 GB of a 50-byte file.
  std::vector<std::uint8_t> longChunk(png.begin(), png.begin() + 33);
  // The explicit length of 18 is needed because the literal holds a zero byte that would end a C
  // string.
  for (const char c : std::string("\x60\x00\x00\x25tEXtdate:modif", 18)) longChunk.push_back(static_cast<std::uint8_t>(c));

  struct Broken { const char16_t* name; std::vector<std::uint8_t> bytes; const char* message; };
  // Each entry has its file name, its bytes and the exact message after the prefix, or nullptr
  // where the library's own text varies.
  std::vector<Broken> cases = {
      {u"cut.png", std::vector<std::uint8_t>(png.begin(), png.end() - 30), "Premature end of PNG file"},
      {u"cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + 20), "Premature end of PNG file"},
      {u"crc.png", badCrc, "IHDR: CRC error"},
      {u"long.png", longChunk, "Premature end of PNG file"},
      {u"text.png", {'h', 'e', 'l', 'l', 'o'}, "Not a JPEG, PNG, WebP, HEIF or AVIF file"},
      {u"empty.webp", {}, "Not a JPEG, PNG, WebP, HEIF or AVIF file"},
  };
  const std::vector<std::uint8_t> heic = HeifFixture("plain.heic"), avif = HeifFixture("plain.avif");
  // The HEIC loses its last 40 bytes and the AVIF its second half.
  cases.push_back({u"cut.heic", std::vector<std::uint8_t>(heic.begin(), heic.end() - 40), nullptr});
  cases.push_back({u"cut.avif", std::vector<std::uint8_t>(avif.begin(), avif.begin() + avif.size() / 2), nullptr});
  if (testing::CanMakeWebp()) {
    cases.push_back(
        {u"cut.webp", std::vector<std::uint8_t>(webp.begin(), webp.end() - 10), "Premature end of WebP file"});
    cases.push_back({u"bad.webp", badWebp, nullptr});
  }
  for (const Broken& b : cases) {
    const Result r = folder.Convert(b.name, b.bytes);
    // Every failure line starts "Failed to decode", then the quoted file name.
    const std::string head = "Failed to decode \"" + Utf16ToUtf8(b.name) + "\": ";
    EXPECT_FALSE(r.ok) << r.line;
    EXPECT_EQ(r.line.find('\n'), std::string::npos) << r.line;  // one line, whatever the library's text
    if (b.message != nullptr)
      EXPECT_EQ(r.line, head + b.message + " (ProcessImage())");
    else
      EXPECT_EQ(r.line.rfind(head, 0), 0u) << r.line;
    EXPECT_TRUE(r.output.empty()) << r.line;
    // A good PNG must convert right after each broken file, so a failure leaves no state behind.
    EXPECT_TRUE(folder.Convert(u"next.png", png).ok);
  }
}

// Every allocation by new on the way may fail: each ends in the result,
// never in an exception, and leaves a whole output or none.
TEST(PictureSources, EveryFailedAllocationEndsInTheResult) {
  // The PNG is interlaced RGBA with EXIF and a profile, the WebP has alpha and EXIF, so several
  // decoder paths allocate.
  Folder folder;
  PngFixture f;
  f.colorType = 6;
  f.interlaced = true;
  f.samples = Samples(13 * 11 * 4, 255, 50);
  f.exif = BareTiff(6);
  f.icc = RgbProfile();
  WebpFixture wf;
  wf.rgba = Random(13 * 11 * 4, 255, 51);
  wf.alpha = true;
  wf.exif = BareTiff(3);
  std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> sources = {{u"a.png", testing::MakePng(f)}};
  if (testing::CanMakeWebp()) sources.push_back({u"b.webp", testing::MakeWebp(wf)});
  for (const auto& [name, bytes] : sources) {
    const std::string memory = "Failed to decode \"" + Utf16ToUtf8(name) + "\": Insufficient memory";
    const std::u16string source = folder.scratch.File(name);
    ASSERT_TRUE(testing::WriteBytes(source, bytes));
    // One converter serves every round, so a failed allocation must not spoil the next run.
    Converter converter;  // as a batch worker keeps one from file to file
    int failures = 0;
    // Round n fails only the n-th allocation; FailOneAllocation(-1) disarms it and reports whether
    // it fired, so the loop ends at the first n beyond the conversion's last allocation.
    for (long n = 0;; ++n) {
      testing::FailOneAllocation(n);
      const ConversionResult& r = converter.Convert(source, folder.out, OutputSettings{});
      const bool used = testing::FailOneAllocation(-1);
      const std::string line = Utf16ToUtf8(r.line);
      std::size_t files = 0;
      // Counts and deletes the outputs each round, so a partial file left by a failure shows up as
      // a count.
      for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder.out))) {
        std::filesystem::remove(e.path());
        ++files;
      }
      // A success must leave exactly one file and a failure none.
      EXPECT_EQ(files, r.converted ? 1u : 0u) << n << ": " << line;
      if (!used) {
        EXPECT_TRUE(r.converted) << line;
        break;
      }
      ++failures;
      if (!r.converted) {
        // Each failure must end in one of the three memory or processing texts, never in an
        // exception.
        EXPECT_TRUE(line == "Error occurred during image process." ||
                    line.rfind("Failed to allocate memory.", 0) == 0 || line.rfind(memory, 0) == 0)
            << n << ": " << line;
      }
    }
    // More than three allocations must have been failed, so the loop tested real allocations.
    EXPECT_GT(failures, 3);
  }
}

// A declared size the picture budget cannot hold fails before any pixel,
// with the memory text of a JPEG of that size.
TEST(PictureSources, ADeclaredSizeBeyondTheBudgetFailsAtOnce) {
  Folder folder;
  // The budget is 512u << 20 = 536870912 for this test only.
  testing::ScopedImageBudget budget(512u << 20);
  OutputSettings full;
  full.scale = 0;
  // A HEIC whose every ispe says 40000 x 40000 around its 40 x 24 picture.
  std::vector<std::uint8_t> lying = HeifFixture("plain.heic");
  // Overwrites the two four-byte fields at offsets 8 and 12 after every "ispe" tag in the file.
  for (std::size_t at = 4; at + 16 <= lying.size(); ++at)
    if (std::equal(lying.begin() + at, lying.begin() + at + 4, "ispe"))
      for (std::size_t i : {8, 12}) std::copy_n("\0\0\x9C\x40", 4, lying.begin() + at + i);
  for (const auto& [name, bytes] : std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>>{
           {u"huge.png", testing::MakePngHeaderOnly(65535, 65535)}, {u"huge.heic", lying}}) {
    const Result r = folder.Convert(name, bytes, full);
    EXPECT_FALSE(r.ok);
    // Both sources must fail with the same text a JPEG of that size gives, and write nothing.
    EXPECT_EQ(r.line, "Failed to allocate memory. (ProcessImage() #2)") << Utf16ToUtf8(name);
    EXPECT_TRUE(r.output.empty());
  }
}

}  // namespace
}  // namespace korvane
