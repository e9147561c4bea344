// The capture date: read from a photo's EXIF block whatever shape the block
// is in, and carried into the output in a block of its own that holds that
// and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pipeline/capture_date.h"
#include "pipeline/converter.h"
#include "pipeline/exif_tiff.h"
#include "platform/text.h"
#include "support/jpeg_fixtures.h"

namespace korvane {
namespace {

using testing::MakeJpeg;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// A value at or past kIfdAt stands for the offset of directory (value - kIfdAt).
constexpr std::uint32_t kIfdAt = 0xFFFFFF00u;

struct Tag {
  unsigned tag, type;
  std::uint32_t count;
  std::string bytes;         // the value's bytes; empty: `number`
  std::uint32_t number = 0;  // a SHORT or LONG
};

// "Exif\0\0" and a TIFF structure: `ifds[0]` is IFD0, each directory follows
// the one before, then the values that do not fit in their entries.
struct Block {
  bool bigEndian = true;
  std::vector<std::vector<Tag>> ifds;
  std::vector<std::uint32_t> links;  // each directory's link to the next; missing: 0
};

std::string MakeBlock(const Block& b) {
  std::vector<std::uint32_t> at;
  std::uint32_t end = 8;
  for (const auto& ifd : b.ifds) {
    at.push_back(end);
    end += 2 + 12 * static_cast<std::uint32_t>(ifd.size()) + 4;
  }
  const auto resolve = [&](std::uint32_t v) { return v >= kIfdAt ? at.at(v - kIfdAt) : v; };
  std::string tiff, data;
  const auto put = [&](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>(v >> (8 * (b.bigEndian ? bytes - 1 - i : i)));
  };
  tiff += b.bigEndian ? "MM" : "II";
  put(tiff, 42, 2);
  put(tiff, 8, 4);
  for (std::size_t i = 0; i < b.ifds.size(); ++i) {
    put(tiff, static_cast<std::uint32_t>(b.ifds[i].size()), 2);
    for (const Tag& t : b.ifds[i]) {
      put(tiff, t.tag, 2);
      put(tiff, t.type, 2);
      put(tiff, t.count, 4);
      if (t.bytes.empty()) {
        put(tiff, resolve(t.number), t.type == kExifTypeShort ? 2 : 4);
        if (t.type == kExifTypeShort) put(tiff, 0, 2);
      } else if (t.bytes.size() <= 4) {
        tiff += t.bytes + std::string(4 - t.bytes.size(), '\0');
      } else {
        put(tiff, end + static_cast<std::uint32_t>(data.size()), 4);
        data += t.bytes;
      }
    }
    put(tiff, resolve(i < b.links.size() ? b.links[i] : 0), 4);
  }
  return std::string("Exif\0\0", 6) + tiff + data;
}

Tag Ascii(unsigned tag, const std::string& text) {
  return {tag, kExifTypeAscii, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
}

// A phone's block: camera, GPS and orientation beside the date and its offset.
Block PhoneBlock() {
  Block b;
  b.ifds = {{Ascii(0x010F, "Maker"), Ascii(0x0110, "Phone 12"), {0x0112, kExifTypeShort, 1, "", 6},
             {0x8769, kExifTypeLong, 1, "", kIfdAt + 1}, {0x8825, kExifTypeLong, 1, "", kIfdAt + 2}},
            {Ascii(0x9003, "2023:06:01 12:34:56"), Ascii(0x9004, "2023:06:01 12:34:56"),
             Ascii(0x9011, "+09:00"), Ascii(0xA431, "SN 0042")},
            {{0x0000, 1, 4, std::string("\2\3\0\0", 4)}, Ascii(0x0001, "N")}};
  return b;
}

struct ReadDate {
  bool found;
  std::string dateTime, offset;
  bool operator==(const ReadDate& o) const {
    return found == o.found && dateTime == o.dateTime && offset == o.offset;
  }
};

ReadDate Parse(const std::string& payload) {
  CaptureDate d;
  const bool found = ParseExifCaptureDate(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), &d);
  return {found, d.dateTime, d.offset};
}

TEST(ExifCaptureDate, ReadsTheDateAndItsOffsetAndRefusesHostileBlocks) {
  const auto with = [](auto change) {
    Block b = PhoneBlock();
    change(b);
    return MakeBlock(b);
  };
  const ReadDate both = {true, "2023:06:01 12:34:56", "+09:00"};
  const ReadDate dateOnly = {true, "2023:06:01 12:34:56", ""};
  const ReadDate none = {false, "", ""};
  const std::vector<Tag> exifDir = PhoneBlock().ifds[1];
  const std::string phone = MakeBlock(PhoneBlock());
  const std::size_t exifIfd = 6 + 8 + 2 + 5 * 12 + 4;
  struct Case { const char* what; std::string payload; ReadDate expected; };
  const Case cases[] = {
      {"big-endian", phone, both},
      {"little-endian", with([](Block& b) { b.bigEndian = false; }), both},
      {"pointer as an IFD type", with([](Block& b) { b.ifds[0][3].type = kExifTypeIfd; }), both},
      {"no NUL after the date", with([](Block& b) { b.ifds[1][0] = {0x9003, 2, 19, "2023:06:01 12:34:56"}; }), both},
      {"a west offset", with([](Block& b) { b.ifds[1][2] = Ascii(0x9011, "-05:30"); }),
       {true, "2023:06:01 12:34:56", "-05:30"}},
      {"no offset", with([](Block& b) { b.ifds[1].erase(b.ifds[1].begin() + 2); }), dateOnly},
      {"blank offset", with([](Block& b) { b.ifds[1][2] = Ascii(0x9011, "      "); }), dateOnly},
      {"offset without a sign", with([](Block& b) { b.ifds[1][2] = Ascii(0x9011, "09:00 "); }), dateOnly},
      {"offset of 25 hours", with([](Block& b) { b.ifds[1][2] = Ascii(0x9011, "+25:00"); }), dateOnly},
      {"no Exif IFD", with([](Block& b) { b.ifds[0].erase(b.ifds[0].begin() + 3); }), none},
      {"date in IFD0 only", with([&](Block& b) { b.ifds[0][0] = exifDir[0]; b.ifds[0].erase(b.ifds[0].begin() + 3); }),
       none},
      {"blank date", with([](Block& b) { b.ifds[1][0] = Ascii(0x9003, "    :  :     :  :  "); }), none},
      {"zero date", with([](Block& b) { b.ifds[1][0] = Ascii(0x9003, "0000:00:00 00:00:00"); }), none},
      {"month 13", with([](Block& b) { b.ifds[1][0] = Ascii(0x9003, "2023:13:01 12:34:56"); }), none},
      {"dashes", with([](Block& b) { b.ifds[1][0] = Ascii(0x9003, "2023-06-01 12:34:56"); }), none},
      {"cut short", with([](Block& b) { b.ifds[1][0] = Ascii(0x9003, "2023:06:01 12:34"); }), none},
      {"date as UNDEFINED", with([](Block& b) { b.ifds[1][0].type = 7; }), none},
      {"pointer as a SHORT", with([](Block& b) { b.ifds[0][3].type = kExifTypeShort; }), none},
      {"two pointers", with([](Block& b) { b.ifds[0][3].count = 2; }), none},
      {"pointer back to IFD0, which holds a date",
       with([&](Block& b) { b.ifds[0][0] = exifDir[0]; b.ifds[0][3].number = kIfdAt; }), none},
      {"Exif IFD linked to itself", with([](Block& b) { b.links = {0, kIfdAt + 1}; }), none},
      {"IFD0 linked to itself", with([](Block& b) { b.links = {kIfdAt}; }), none},
      {"pointer past the end", with([](Block& b) { b.ifds[0][3].number = 0x7FFFFFF0u; }), none},
      {"date count past the end", with([](Block& b) { b.ifds[1][0].count = 0x7FFFFFFFu; }), none},
      {"date count 2^32-1", with([](Block& b) { b.ifds[1][0].count = 0xFFFFFFFFu; }), none},
      {"entry count past the end", phone.substr(0, exifIfd) + '\x7F' + phone.substr(exifIfd + 1), none},
      {"payload cut inside the Exif IFD", phone.substr(0, exifIfd + 10), none},
      {"payload cut inside the date", phone.substr(0, phone.find("2023:") + 10), none},
      {"not EXIF", "Exig" + phone.substr(4), none},
      {"empty", std::string(), none},
  };
  for (const Case& c : cases) EXPECT_TRUE(Parse(c.payload) == c.expected) << c.what;
}

// The tags of each directory in a TIFF structure, IFD0 first, following the
// Exif, GPS and interoperability pointers and the links onward; empty when a
// read passes the end.
std::vector<std::vector<unsigned>> WalkTags(const std::string& payload) {
  const std::string tiff = payload.substr(6);
  const bool big = tiff.compare(0, 2, "MM") == 0;
  const auto get = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= std::uint32_t{static_cast<std::uint8_t>(tiff.at(at + i))} << (8 * (big ? bytes - 1 - i : i));
    return v;
  };
  std::vector<std::vector<unsigned>> dirs;
  try {
    std::vector<std::uint32_t> todo = {get(4, 4)};
    while (!todo.empty() && dirs.size() < 8) {
      const std::uint32_t at = todo.back();
      todo.pop_back();
      std::vector<unsigned> tags;
      const std::uint32_t n = get(at, 2);
      for (std::uint32_t i = 0; i < n; ++i) {
        const unsigned tag = get(at + 2 + 12 * i, 2);
        tags.push_back(tag);
        if (tag == 0x8769 || tag == 0x8825 || tag == 0xA005) todo.push_back(get(at + 2 + 12 * i + 8, 4));
      }
      if (const std::uint32_t next = get(at + 2 + 12 * n, 4)) todo.push_back(next);
      dirs.push_back(tags);
    }
  } catch (const std::out_of_range&) {
    return {};
  }
  return dirs;
}

// Made and read back: the date, its offset when there is one, and only the
// two directories with the one pointer and the one or two tags.
TEST(CaptureDateBlock, HoldsTheDateAndItsOffsetAndNothingElse) {
  struct Case { const char* dateTime; const char* offset; std::size_t bytes; std::vector<unsigned> exifTags; };
  const Case cases[] = {{"2023:06:01 12:34:56", "+09:00", 89, {0x9003, 0x9011}},
                        {"1999:12:31 23:59:59", "", 70, {0x9003}}};
  for (const Case& c : cases) {
    CaptureDate date;
    std::strcpy(date.dateTime, c.dateTime);
    std::strcpy(date.offset, c.offset);
    std::uint8_t block[kCaptureDateBlockBytes];
    const std::size_t n = MakeCaptureDateBlock(date, block);
    ASSERT_EQ(n, c.bytes) << c.dateTime;
    const std::string payload(reinterpret_cast<const char*>(block), n);
    EXPECT_TRUE(Parse(payload) == (ReadDate{true, c.dateTime, c.offset})) << c.dateTime;
    EXPECT_EQ(WalkTags(payload), (std::vector<std::vector<unsigned>>{{0x8769}, c.exifTags})) << c.dateTime;
  }
  std::uint8_t block[kCaptureDateBlockBytes];
  EXPECT_EQ(MakeCaptureDateBlock(CaptureDate{}, block), 0u);
}

// Every segment before the scan: (marker, payload).
std::vector<std::pair<int, std::string>> Segments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::pair<int, std::string>> segments;
  for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    segments.push_back({jpeg[at + 1], std::string(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length)});
    at += 2 + length;
  }
  return segments;
}

// A phone's photo, converted: the output carries the date and its offset in
// a block after the JFIF header and before the profile, and nothing else of
// the phone's block; the rest of its bytes are the output without the date,
// which --no-date gives. Both ways to the encoder: straight, and turned.
TEST(CaptureDateOutput, APhotoKeepsItsDateAndNothingElseOfItsBlock) {
  ScratchFolder scratch;
  const std::u16string out = scratch.MakeSubfolder(u"out");
  std::string profile(200, '\0');
  profile.replace(0, 4, std::string("\0\0\0\xC8", 4));
  profile.replace(16, 4, "RGB ");
  profile.replace(36, 4, "acsp");

  // Upright and untouched, it goes straight from the decoder to the encoder;
  // stored sideways and turned by the user, it is held whole.
  for (const auto& [orientation, rotation] : {std::pair{1, kRotateNone}, std::pair{6, kRotateClockwise}}) {
    Block phone = PhoneBlock();
    phone.ifds[0][2].number = static_cast<std::uint32_t>(orientation);
    testing::FixtureOptions o;
    o.markers = {{JPEG_APP0 + 1, MakeBlock(phone)},
                 {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\1\1", 14) + profile}};
    const std::u16string source = scratch.File(u"phone.jpg");
    ASSERT_TRUE(WriteBytes(source, MakeJpeg(o)));
    std::vector<std::uint8_t> outputs[2];
    for (const std::uint8_t withDate : {1, 0}) {
      OutputSettings s;
      s.rotation = rotation;
      s.captureDate = withDate;
      Converter converter;
      const ConversionResult& r = converter.Convert(source, out, s, withDate ? u"date.jpg" : u"none.jpg");
      ASSERT_TRUE(r.converted) << Utf16ToUtf8(r.line);
      outputs[withDate] = ReadBytes(out + u"/" + r.outputName);
    }
    const auto segments = Segments(outputs[1]);
    ASSERT_GE(segments.size(), 3u) << "rotation " << rotation;
    EXPECT_EQ(segments[0].first, JPEG_APP0);
    ASSERT_EQ(segments[1].first, JPEG_APP0 + 1);
    EXPECT_EQ(segments[2].first, JPEG_APP0 + 2);
    const std::string& exif = segments[1].second;
    EXPECT_TRUE(Parse(exif) == (ReadDate{true, "2023:06:01 12:34:56", "+09:00"}));
    EXPECT_EQ(WalkTags(exif), (std::vector<std::vector<unsigned>>{{0x8769}, {0x9003, 0x9011}}));
    // Without the date: the same bytes less the block and its marker.
    std::vector<std::uint8_t> less = outputs[1];
    const std::size_t at = 2 + 4 + segments[0].second.size();
    less.erase(less.begin() + at, less.begin() + at + 4 + exif.size());
    EXPECT_TRUE(less == outputs[0]) << "rotation " << rotation;
  }
}

}  // namespace
}  // namespace korvane
