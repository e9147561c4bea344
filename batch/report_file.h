// The report "出力結果.txt" as a batch writes it: pieces (the header, one
// block per entry) and at most one closing line. A disk that fills up must
// not leave a report that ends inside a block with nothing saying so: every
// piece goes in together with room for the closing line past its end, which
// the next piece writes over. When a piece does not fit, the report is cut
// back to the last whole one and the closing line goes into that room.
// Writes that fail for any other reason are let go, as the batch always has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace korvane {

class ReportFile {
 public:
  // Creates (or empties) the file; false when it cannot be had. A disk too
  // full for even the room makes the report full from the start.
  bool Create(const std::u16string& path);

  // Adds a piece, lone surrogates as U+FFFD (a name that was not valid text
  // must not break the UTF-16 file). False when the disk is full: the piece
  // and every later one stay out.
  bool Append(std::u16string_view text);
  bool Full() const { return full_; }

  // Ends the report with `closingLine` (none when empty) and closes it.
  void Finish(std::u16string_view closingLine);

 private:
  // Writes `bytes` and the room after them where the whole pieces end; false
  // only when that failed for lack of space.
  bool Put(std::string bytes);

  platform::File file_;
  std::uint64_t end_ = 0;  // bytes of the whole pieces; the room starts here
  bool full_ = false;
};

}  // namespace korvane
