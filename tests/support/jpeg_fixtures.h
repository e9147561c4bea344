// Small JPEGs made in the test, files in a scratch folder, and decoding an
// output back for inspection.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace korvane::testing {

struct FixtureOptions {
  int width = 64;
  int height = 48;
  J_COLOR_SPACE input = JCS_RGB;       // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // colour space in the file; UNKNOWN = the library's default
  bool adobeMarker = true;             // for CMYK/YCCK: write the Adobe marker
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;
  int quality = 90;
  // Pixels: a smooth gradient unless `fill` is set (then every pixel is it).
  bool useFill = false;
  std::uint8_t fill[4] = {0, 0, 0, 0};
  // Or the pixels themselves, width x height x the input's components.
  std::vector<std::uint8_t> pixels;
  // Extra markers written after the JFIF header: (code, payload).
  std::vector<std::pair<int, std::string>> markers;
};

std::vector<std::uint8_t> MakeJpeg(const FixtureOptions& options);

// The payload of an EXIF APP1 segment ("Exif\0\0", a TIFF header, IFD0 with
// one orientation entry). The fields past `bigEndian` spoil it for hostile
// files; as they stand they give a well-formed block.
struct ExifOptions {
  unsigned orientation = 6;
  bool bigEndian = true;
  unsigned type = 3;                 // SHORT
  std::uint32_t count = 1;
  std::uint32_t ifd0Offset = 8;      // from the TIFF header
  unsigned entryCount = 1;           // the count written; only one entry follows
  std::uint32_t nextIfd = 0;         // IFD0's link to the next directory
  std::size_t cutTo = 0;             // not 0: the payload ends after this many bytes
};
std::string MakeExifSegment(const ExifOptions& options);
// An ICC profile as APP2 "ICC_PROFILE" chunks of at most `chunkBytes` bytes.
std::vector<std::pair<int, std::string>> MakeIccChunks(const std::string& profile, std::size_t chunkBytes);

struct DecodedJpeg {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  int components = 0;
  J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
  bool progressive = false;
  std::vector<std::uint8_t> pixels;      // width x height x components
  std::vector<int> markerCodes;          // every marker other than SOI/EOI/SOF/DHT/DQT/SOS
  std::string iccProfile;                // as the library assembles it; empty when none or malformed
  std::vector<std::vector<unsigned>> quantTables;
};

DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> ReadBytes(const std::u16string& path);
bool WriteBytes(const std::u16string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::u16string& path);
// A UTF-16LE file's code units (byte-order mark included); empty when missing.
std::u16string ReadUtf16File(const std::u16string& path);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::u16string& path() const { return path_; }
  std::u16string File(const std::u16string& name) const { return path_ + u"/" + name; }
  std::u16string MakeSubfolder(const std::u16string& name) const;

 private:
  std::u16string path_;
};

std::u16string SamplePath(const char* fileName);
std::u16string ReferencePath(const std::string& fileName);

}  // namespace korvane::testing
