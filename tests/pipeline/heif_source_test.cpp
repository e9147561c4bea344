// HEIF and AVIF pictures made by the encoders at build time, decoded as the
// converter gets them and checked against libheif's own converter, their
// profiles against the encoder's input, and hostile bytes made from them.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/heif_source.h"
#include "pipeline/heif_warm_up_picture.h"
#include "platform/text.h"
#include "support/files.h"

namespace korvane {
namespace {

constexpr std::uint64_t kBudget = 256u << 20;

std::vector<std::uint8_t> Fixture(const std::string& name) {
  return testing::ReadBytes(Utf8ToUtf16(std::string(KORVANE_HEIF_FIXTURES_DIR) + "/" + name));
}

// heif-convert's picture as a PAM file: 8- or 16-bit samples, 3 or 4 channels.
struct Reference {
  std::uint32_t width = 0, height = 0, channels = 0, maxval = 0;
  std::vector<std::uint8_t> samples;
  std::uint32_t At(std::uint32_t x, std::uint32_t y, std::uint32_t c) const {
    const std::size_t i = (std::size_t{y} * width + x) * channels + c;
    return maxval > 255 ? std::uint32_t{samples[2 * i]} << 8 | samples[2 * i + 1] : samples[i];
  }
};

Reference ReadReference(const std::string& name) {
  const std::vector<std::uint8_t> file = Fixture(name + ".pam");
  const std::string text(file.begin(), file.end());
  const std::size_t end = text.find("ENDHDR\n");
  Reference r;
  if (end == std::string::npos) return r;
  auto field = [&](const char* key) { return static_cast<std::uint32_t>(std::atoi(text.c_str() + text.find(key) + std::strlen(key))); };
  r.width = field("WIDTH "), r.height = field("HEIGHT "), r.channels = field("DEPTH "), r.maxval = field("MAXVAL ");
  r.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(end + 7), file.end());
  return r;
}

struct Decoded {
  HeifOpen opened = HeifOpen::kFailed;
  bool decoded = false;
  PictureFacts facts;
  std::string error;
  std::vector<std::vector<std::uint8_t>> rows;
};

Decoded OpenAndDecode(const std::vector<std::uint8_t>& file, std::uint64_t budget = kBudget, int threads = 1) {
  Decoded d;
  HeifSource source;
  source.SetDecodingThreads(threads);
  d.opened = source.Open(file.data(), file.size(), budget, &d.facts, &d.error);
  if (d.opened != HeifOpen::kOk) return d;
  // Rows of exactly the size declared, so that ASan sees any write past them.
  std::vector<std::uint8_t*> pointers;
  for (std::uint32_t y = 0; y < d.facts.height; ++y) {
    d.rows.emplace_back(std::size_t{d.facts.width} * (d.facts.gray ? 1 : 3));
    pointers.push_back(d.rows.back().data());
  }
  d.decoded = source.Decode(pointers.data(), &d.error);
  return d;
}

// Every sample is the reference's, rounded to 8 bits from `bits` (the
// reference has deeper samples shifted up to 16), laid over white by the
// reference's alpha: within half a step of the exact value (one step more
// for premultiplied samples, which were rounded once already).
TEST(HeifSource, DecodesAsLibheifsOwnConverterUprightAndRounded) {
  struct Case { const char* file; int bits; bool gray; std::uint32_t width, height; int slack = 0; };
  const Case cases[] = {
      {"premultiplied.avif", 8, false, 40, 24, 1},
      {"plain.heic", 8, false, 40, 24},      {"plain.avif", 8, false, 40, 24},
      {"ten.heic", 10, false, 40, 24},       {"ten.avif", 10, false, 40, 24},
      {"twelve.avif", 12, false, 40, 24},    {"alpha.heic", 8, false, 40, 24},
      {"alpha.avif", 8, false, 40, 24},      {"grey.heic", 8, true, 40, 24},
      {"grey10.heic", 10, true, 40, 24},     {"grey.avif", 8, true, 40, 24},
      {"grey10.avif", 10, true, 40, 24},     {"greyalpha.avif", 8, true, 40, 24},
      {"grid.avif", 8, false, 128, 128},     {"irot.avif", 8, false, 24, 40},
      {"imir.avif", 8, false, 40, 24},       {"irot_imir.avif", 8, false, 24, 40},
      {"clap.avif", 8, false, 30, 16},       {"clap_irot.avif", 8, false, 16, 30},
      {"icc.heic", 8, false, 40, 24},        {"p3.avif", 8, false, 40, 24},
      {"bt2020_pq.avif", 10, false, 40, 24},
      // An EXIF orientation of 6 inside: the picture stays as the container has it.
      {"exif.avif", 8, false, 40, 24},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = OpenAndDecode(Fixture(c.file), kBudget, 1 + index++ % 2);
    ASSERT_EQ(d.opened, HeifOpen::kOk) << d.error;
    ASSERT_TRUE(d.decoded) << d.error;
    EXPECT_EQ(d.facts.width, c.width);
    EXPECT_EQ(d.facts.height, c.height);
    EXPECT_EQ(d.facts.gray, c.gray);
    EXPECT_EQ(d.facts.orientation, kOrientationAsStored);
    EXPECT_GT(d.facts.decoderBytes, 0u);

    const Reference ref = ReadReference(c.file);
    ASSERT_EQ(ref.width, c.width);
    ASSERT_EQ(ref.height, c.height);
    const std::int64_t max = (std::int64_t{1} << c.bits) - 1;
    const int shift = ref.maxval > 255 ? 16 - c.bits : 0;
    int wrong = 0;
    for (std::uint32_t y = 0; y < c.height; ++y)
      for (std::uint32_t x = 0; x < c.width; ++x)
        for (std::uint32_t ch = 0; ch < (c.gray ? 1u : 3u); ++ch) {
          const std::int64_t v = ref.At(x, y, ch) >> shift;
          std::int64_t num = v, den = max;
          if (ref.channels == 4) {
            const std::int64_t a = ref.At(x, y, 3) >> shift;
            num = v * a + max * (max - a), den = max * max;
          }
          const std::int64_t out = d.rows[y][std::size_t{x} * (c.gray ? 1 : 3) + ch];
          if (2 * std::llabs(out * den - 255 * num) > den * (1 + 2 * c.slack) && ++wrong <= 3)
            ADD_FAILURE() << "at " << x << "," << y << "." << ch << ": " << out << " for " << v;
        }
    EXPECT_EQ(wrong, 0);
  }
}

// Conversions run side by side, the first ones of the process among them
// (each test runs in a process of its own).
TEST(HeifSource, DecodesSideBySideAsAlone) {
  const char* files[] = {"plain.heic", "alpha.avif", "ten.avif", "grey.heic"};
  std::vector<Decoded> together(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < together.size(); ++i)
    threads.emplace_back([&, i] { together[i] = OpenAndDecode(Fixture(files[i % 4])); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < together.size(); ++i) {
    ASSERT_TRUE(together[i].decoded) << files[i % 4] << ": " << together[i].error;
    EXPECT_EQ(together[i].rows, OpenAndDecode(Fixture(files[i % 4])).rows) << files[i % 4];
  }
}

// D50 colorants of the made profile, as a colour-managed reader sees them.
struct Colorants { double red[3], green[3], blue[3]; };

TEST(HeifSource, CarriesTheStoredProfileOrMakesOneForWideNclxPrimaries) {
  const std::vector<std::uint8_t> given = Fixture("profile.icc");
  ASSERT_FALSE(given.empty());
  for (const char* file : {"icc.avif", "icc.heic"}) {
    const Decoded d = OpenAndDecode(Fixture(file));
    EXPECT_EQ(d.facts.icc, given) << file;
  }
  for (const char* file : {"plain.heic", "srgb.avif", "plain.avif"})
    EXPECT_TRUE(OpenAndDecode(Fixture(file)).facts.icc.empty()) << file;

  // Display P3 and BT.2020 adapted to D50 (Bradford), and each transfer's
  // linear light at half the code range.
  const Colorants p3 = {{0.5151, 0.2412, -0.0011}, {0.2920, 0.6922, 0.0419}, {0.1571, 0.0666, 0.7841}};
  const Colorants bt2020 = {{0.6734, 0.2790, -0.0019}, {0.1656, 0.6753, 0.0299}, {0.1251, 0.0457, 0.7970}};
  struct Case { const char* file; Colorants colorants; double halfway; };
  const Case cases[] = {
      {"p3.avif", p3, 0.2140},          // sRGB curve
      {"p3_709.avif", p3, 0.2597},      // BT.709 curve
      {"bt2020_pq.avif", bt2020, 0.2140},  // PQ described by the sRGB curve, not tone-mapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = OpenAndDecode(Fixture(c.file));
    ASSERT_FALSE(d.facts.icc.empty());
    EXPECT_EQ(OpenAndDecode(Fixture(c.file)).facts.icc, d.facts.icc);
    cmsHPROFILE profile = cmsOpenProfileFromMem(d.facts.icc.data(), static_cast<cmsUInt32Number>(d.facts.icc.size()));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    struct tm created = {};
    ASSERT_TRUE(cmsGetHeaderCreationDateTime(profile, &created));
    EXPECT_EQ(created.tm_year, 100);  // fixed, so that the output's bytes are the same every day
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const double* expected[3] = {c.colorants.red, c.colorants.green, c.colorants.blue};
    for (int i = 0; i < 3; ++i) {
      const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[i]));
      ASSERT_NE(xyz, nullptr);
      EXPECT_NEAR(xyz->X, expected[i][0], 0.002) << i;
      EXPECT_NEAR(xyz->Y, expected[i][1], 0.002) << i;
      EXPECT_NEAR(xyz->Z, expected[i][2], 0.002) << i;
    }
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigRedTRCTag));
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(cmsEvalToneCurveFloat(curve, 0.5f), c.halfway, 0.001);
    cmsCloseProfile(profile);
  }
}

TEST(HeifSource, KeepsTheExifItemAsAnApp1PayloadWithoutApplyingIt) {
  const std::vector<std::uint8_t> payload = Fixture("exif6.bin");  // "Exif\0\0" + TIFF, orientation 6
  ASSERT_FALSE(payload.empty());
  for (const char* file : {"exif.avif", "exif_bare.avif"}) {
    const Decoded d = OpenAndDecode(Fixture(file));
    EXPECT_EQ(d.facts.exif, payload) << file;
    EXPECT_EQ(d.facts.orientation, kOrientationAsStored) << file;
  }
  EXPECT_TRUE(OpenAndDecode(Fixture("plain.avif")).facts.exif.empty());
}

// The 2 x 2 grid of 128 x 128 given another output size in its description.
std::vector<std::uint8_t> WithGridSize(std::vector<std::uint8_t> file, std::uint16_t width, std::uint16_t height) {
  static const std::uint8_t kGrid[8] = {0, 0, 1, 1, 0, 128, 0, 128};
  for (std::size_t at = 0; at + 8 <= file.size(); ++at)
    if (std::memcmp(&file[at], kGrid, 8) == 0) {
      file[at + 4] = static_cast<std::uint8_t>(width >> 8), file[at + 5] = static_cast<std::uint8_t>(width);
      file[at + 6] = static_cast<std::uint8_t>(height >> 8), file[at + 7] = static_cast<std::uint8_t>(height);
    }
  return file;
}

// Every `ispe` box of the file given another size.
std::vector<std::uint8_t> WithDeclaredSize(std::vector<std::uint8_t> file, std::uint32_t width, std::uint32_t height) {
  for (std::size_t at = 4; at + 16 <= file.size(); ++at)
    if (std::memcmp(&file[at], "ispe", 4) == 0)
      for (int i = 0; i < 4; ++i) {
        file[at + 8 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        file[at + 12 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
      }
  return file;
}

TEST(HeifSource, ADeclaredSizeBeyondTheBudgetFailsBeforeDecoding) {
  const std::vector<std::uint8_t> avif = Fixture("plain.avif");
  const std::vector<std::uint8_t> heic = Fixture("plain.heic");
  const std::vector<std::uint8_t> grid = Fixture("grid.avif");
  ASSERT_NE(WithGridSize(grid, 1, 1), grid);
  struct Case { const char* what; std::vector<std::uint8_t> file; std::uint64_t budget; HeifOpen expected; };
  const Case cases[] = {
      {"fits", avif, 1u << 20, HeifOpen::kOk},
      {"a budget smaller than the picture", avif, 10000, HeifOpen::kTooLarge},
      {"an ispe of 40000 x 40000", WithDeclaredSize(avif, 40000, 40000), kBudget, HeifOpen::kTooLarge},
      {"an ispe of 40000 x 40000 (HEIC)", WithDeclaredSize(heic, 40000, 40000), kBudget, HeifOpen::kTooLarge},
      {"an ispe longer than any JPEG", WithDeclaredSize(avif, 70000, 1), kBudget, HeifOpen::kTooLarge},
      {"an ispe of 2^32-1 x 2^32-1", WithDeclaredSize(heic, 0xFFFFFFFFu, 0xFFFFFFFFu), kBudget, HeifOpen::kTooLarge},
      {"a grid of 60000 x 60000 behind an ispe of 128 x 128", WithGridSize(grid, 60000, 60000), kBudget,
       HeifOpen::kTooLarge},
  };
  for (const Case& c : cases) {
    HeifSource source;
    PictureFacts facts;
    std::string error;
    EXPECT_EQ(source.Open(c.file.data(), c.file.size(), c.budget, &facts, &error), c.expected) << c.what;
    if (c.expected != HeifOpen::kOk) {
      EXPECT_NE(error, "") << c.what;
    }
  }
}

// Cut and bit-flipped files, an ispe that disagrees with the coded picture
// and a grid description that disagrees with its tiles: each one decodes or
// fails with a message, never reading or writing past the rows (ASan), and
// no cut file decodes.
TEST(HeifSource, HostileBytesFailWithTheLibrarysMessage) {
  for (const char* name : {"plain.heic", "alpha.avif", "grey10.avif", "clap_irot.avif", "grid.avif"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> file = Fixture(name);
    std::vector<std::vector<std::uint8_t>> hostile = {WithDeclaredSize(file, 16, 8), WithDeclaredSize(file, 64, 48),
                                                      WithGridSize(file, 64000, 100), WithGridSize(file, 100, 64)};
    for (std::size_t size = 0; size < file.size(); size += 7) hostile.emplace_back(file.begin(), file.begin() + size);
    for (std::size_t at = 0; at < file.size(); ++at) {
      hostile.push_back(file);
      hostile.back()[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
    }
    int cutDecoded = 0;
    for (std::size_t i = 0; i < hostile.size(); ++i) {
      const Decoded d = OpenAndDecode(hostile[i]);
      if (d.opened != HeifOpen::kOk || !d.decoded) {
        EXPECT_NE(d.error, "") << "case " << i;
      }
      if (i >= 4 && hostile[i].size() < file.size() && d.decoded) ++cutDecoded;
    }
    EXPECT_EQ(cutDecoded, 0);
  }
}

// An item that the locations list with no extent at all has no data, as
// one whose extent has no length, and locations with a base offset of 15
// bytes cannot be read: each fails before the AV1 decoder is handed nothing
// (which then keeps what it made for it). So does a file with a second
// description of its items (meta box) after the first, which libheif may
// read instead of the one checked.
TEST(HeifSource, MissingOrDoublyDescribedItemDataFailsBeforeDecoding) {
  const std::vector<std::uint8_t> plain = Fixture("plain.avif");
  std::vector<std::uint8_t> file = plain;
  const auto find = [&](const char* type) {
    return static_cast<std::size_t>(std::search(file.begin(), file.end(), type, type + 4) - file.begin()) - 4;
  };
  const std::size_t meta = find("meta"), iloc = find("iloc"), body = iloc + 8;
  // Version 0, 32-bit offsets and lengths, no base offset, one item of one extent.
  ASSERT_EQ(file[body], 0);
  ASSERT_EQ(file[body + 4], 0x44);
  ASSERT_EQ(file[body + 5], 0);
  ASSERT_EQ(file[body + 7], 1);
  ASSERT_EQ(file[body + 13], 1);
  file[body + 13] = 0;
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(body + 14), file.begin() + static_cast<std::ptrdiff_t>(body + 22));
  file[iloc + 3] -= 8;
  file[meta + 3] -= 8;
  std::vector<std::uint8_t> wideBase = plain;
  wideBase[body + 5] = 0xFF;
  // plain.heic with plain.avif's meta box (under 64 KiB) after its own.
  std::vector<std::uint8_t> twoMetas = Fixture("plain.heic");
  ASSERT_EQ(plain[meta] | plain[meta + 1], 0);
  const auto metaBox = plain.begin() + static_cast<std::ptrdiff_t>(meta);
  twoMetas.insert(twoMetas.end(), metaBox, metaBox + (plain[meta + 2] << 8 | plain[meta + 3]));
  ASSERT_TRUE(OpenAndDecode(Fixture("plain.heic")).decoded);
  for (const auto& hostile : {file, wideBase, twoMetas}) {
    const Decoded d = OpenAndDecode(hostile);
    EXPECT_NE(d.opened, HeifOpen::kOk);
    EXPECT_NE(d.error, "");
  }
}

// The coded picture may say another size than the boxes, and libheif
// allocates what it says: a few hundred bytes once asked for 1.6 GB. A
// picture coded larger than anything declares fails without being decoded.
TEST(HeifSource, APictureCodedLargerThanDeclaredFails) {
  std::vector<std::uint8_t> file = Fixture("big.heic");  // 128 x 128
  const char ispe[] = "ispe";
  const auto at = std::search(file.begin(), file.end(), ispe, ispe + 4);
  ASSERT_NE(at, file.end());
  const std::size_t body = static_cast<std::size_t>(at - file.begin()) + 4 + 4;  // past version and flags
  ASSERT_EQ(file[body + 3], 128);
  file[body + 3] = 16;  // declared 16 x 16
  file[body + 7] = 16;
  const Decoded d = OpenAndDecode(file);
  EXPECT_FALSE(d.opened == HeifOpen::kOk && d.decoded);
  EXPECT_NE(d.error, "");
  EXPECT_TRUE(OpenAndDecode(Fixture("big.heic")).decoded);
}

// The picture decoded before the first real one, so that decodes run side
// by side from the start: should it stop decoding, they would take turns
// through a whole first picture again.
TEST(HeifSource, TheWarmUpPictureDecodes) {
  const std::vector<std::uint8_t> file(kHeifWarmUpPicture, kHeifWarmUpPicture + kHeifWarmUpPictureSize);
  const Decoded d = OpenAndDecode(file);
  EXPECT_TRUE(d.decoded) << d.error;
  EXPECT_EQ(d.facts.width, 8u);
  EXPECT_EQ(d.facts.height, 8u);
}

}  // namespace
}  // namespace korvane
