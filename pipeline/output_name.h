// The names outputs take in a batch's folder. The batch claims each entry's
// name when the entry starts, in drop order, so that it never depends on
// which conversion finishes first; a conversion whose name turns out taken
// when its output is renamed into place claims the next one here.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace korvane {

// "name (n).ext", the way Windows names a copy; a name without a "." takes
// the number at its end. The name part is shortened when the whole would pass
// 255 units.
std::u16string NumberedName(std::u16string_view fileName, unsigned n);

// The name a converted file's output asks for: every output is a JPEG, so a
// name with a JPEG extension stays as it is and any other takes its stem and
// ".jpg" (IMG_0001.HEIC: IMG_0001.jpg; a JPEG named x.png: x.jpg), whether or
// not the batch takes such files.
std::u16string JpegOutputName(std::u16string_view fileName);

// Claims may come from several threads at once.
class OutputNames {
 public:
  explicit OutputNames(std::u16string folder) : folder_(std::move(folder)) {}
  OutputNames(const OutputNames&) = delete;
  OutputNames& operator=(const OutputNames&) = delete;

  // `fileName` itself when this batch has not given it out and the folder
  // does not hold it; otherwise the first free "name (2).ext", "(3)", ...
  // Names compare as Windows compares them, ignoring the case of letters.
  std::u16string Claim(std::u16string_view fileName);

 private:
  bool Free(const std::u16string& name) const;

  std::u16string folder_;
  std::mutex lock_;
  std::set<std::u16string> given_;  // by their case keys
};

}  // namespace korvane
