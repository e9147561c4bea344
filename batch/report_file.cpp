#include "batch/report_file.h"

#include <new>

#include "platform/text.h"
#include "platform/whole_file.h"

namespace korvane {
namespace {

// Room for the longest closing line (47 units) and a byte-order mark before
// it, as blanks: a report whose writer never reached its end shows nothing
// odd.
constexpr std::size_t kRoomUnits = 64;

}  // namespace

bool ReportFile::Create(const std::u16string& path) {
  file_ = platform::CreateForWriting(path);
  end_ = 0;
  full_ = false;
  if (!file_.IsOpen()) return false;
  full_ = !Put(std::string());
  return true;
}

bool ReportFile::Put(std::string bytes) {
  const std::uint64_t size = bytes.size();
  for (std::size_t i = 0; i < kRoomUnits; ++i) bytes += {' ', '\0'};
  const bool written = platform::WriteBytes(file_, bytes);
  if (written) end_ += size;
  file_.Seek(end_);
  return written || !platform::WriteFailedForLackOfSpace();
}

bool ReportFile::Append(std::u16string_view text) {
  if (full_ || !file_.IsOpen()) return !full_;
  try {
    full_ = !Put(Utf16LeBytes(WithoutLoneSurrogates(text)));
  } catch (const std::bad_alloc&) {
    // the piece stays out, like one whose write failed
  }
  return !full_;
}

void ReportFile::Finish(std::u16string_view closingLine) {
  if (!file_.IsOpen()) return;
  file_.Seek(end_);
  if (!closingLine.empty()) {
    const bool written = (end_ > 0 || platform::WriteText(file_, u"\xFEFF")) && platform::WriteText(file_, closingLine);
    if (!written) file_.Seek(end_);
  }
  file_.Truncate();  // the room, and whatever of a piece did not fit
  file_.Close();
}

}  // namespace korvane
