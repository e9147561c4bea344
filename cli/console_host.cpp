/*
 * Turns the batch worker's callbacks into text on stderr. ShowIndex and ShowTotal only store their
 * texts, and ShowFileName later combines them with the name and the elapsed time into one progress
 * line. Draw rewrites that line in place after a carriage return, padding with spaces over
 * whatever a longer previous line left. drawnColumns_ is the state these methods share: EndLine
 * blanks the drawn line before any lasting line (a failure, an error), so the two never mix.
 * ShowSummary restarts the clock that Timing reads, so times count from the summary on.
 */
#include "cli/console_host.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane::cli {
namespace {

constexpr std::size_t kLineColumns = 78;  // fits an 80-column terminal

// UTF-16 units counted as two terminal columns. Surrogate halves fall in none of these ranges, so
// a character outside the BMP counts as one column.
bool IsWide(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// The name cut in the middle so that it takes at most `columns`.
std::u16string Shortened(const std::u16string& name, std::size_t columns) {
  // A name that fits is returned whole, and so is any name when fewer than 8 columns are left. For
  // columns 20: half is 8, the head keeps up to 8 columns and the tail up to 20 - 3 - 8 = 9, so
  // with "..." the result takes at most 20.
  if (DisplayColumns(name) <= columns || columns < 8) return name;
  const std::size_t half = (columns - 3) / 2;
  std::u16string head, tail;
  std::size_t used = 0;
  for (char16_t c : name) {
    const std::size_t w = IsWide(c) ? 2 : 1;
    if (used + w > half) break;
    head += c;
    used += w;
  }
  used = 0;
  // Walks back from the end. The i-- > 0 test lets the unsigned index stop after 0.
  for (std::size_t i = name.size(); i-- > 0;) {
    const std::size_t w = IsWide(name[i]) ? 2 : 1;
    if (used + w > columns - 3 - half) break;
    tail.insert(tail.begin(), name[i]);
    used += w;
  }
  return head + u"..." + tail;
}

// value10 is in tenths: 123 gives "12.3".
std::u16string Tenths(std::uint32_t value10) {
  return DecimalText(value10 / 10) + u"." + DecimalText(value10 % 10);
}

}  // namespace

std::size_t DisplayColumns(std::u16string_view text) {
  std::size_t columns = 0;
  for (char16_t c : text) {
    // A low surrogate is skipped, so a pair counts as one column through its high half.
    if (c >= 0xDC00 && c < 0xE000) continue;  // the second half of a pair
    columns += IsWide(c) ? 2 : 1;
  }
  return columns;
}

// startTick_ starts here but is set again by ShowSummary.
ConsoleHost::ConsoleHost(std::u16string appFolder, bool openFolder, bool terminal)
    : appFolder_(std::move(appFolder)),
      openFolder_(openFolder),
      terminal_(terminal),
      startTick_(platform::QueryTickCount()) {}

void ConsoleHost::ShowSummary(const std::u16string& text) {
  // The dialog's seven values, one a line; here on one line with their names.
  static const char16_t* const kNames[] = {u"scale", u"quality", u"color", u"contrast",
                                           u"blur", u"rotation", u"vignette"};
  std::u16string line = u"Options:";
  std::size_t start = 0;
  // The lines of text are paired with kNames in order. It stops after seven, or once start passes
  // the end of the text. "1/2\n90" gives "Options: scale 1/2, quality 90".
  for (int i = 0; i < 7 && start <= text.size(); ++i) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    line += (i == 0 ? u" " : u", ") + std::u16string(kNames[i]) + u" " +
            text.substr(start, end - start);
    start = end + 1;
  }
  platform::WriteStderr(line + u"\n");
  // Restarts the clock, so the elapsed time shown later leaves out the work done before the
  // summary.
  startTick_ = platform::QueryTickCount();
}

std::u16string ConsoleHost::Timing(std::uint32_t done) const {
  // Unsigned subtraction gives the right difference even if the tick count wrapped past 2^32 in
  // between.
  const std::uint32_t ms = platform::QueryTickCount() - startTick_;
  // ms / 100 is tenths of a second: 12345 ms gives "12.3 s".
  std::u16string t = Tenths(ms / 100) + u" s";
  if (done > 0 && ms > 0) {
    const std::uint64_t perMinute10 = std::uint64_t{done} * 600000u / ms;  // tenths of a file a minute
    // Files a minute while the pace is at most one file a second (ms >= 1000 * done), else files a
    // second. For done 3 and ms 12000: 1800000 / 12000 = 150, so "15.0 files/min". For done 30 and
    // ms 6000: 3000 / 60 = 50, so "5.0 files/s".
    t += ms >= 1000 * done ? u", " + Tenths(static_cast<std::uint32_t>(perMinute10)) + u" files/min"
                           : u", " + Tenths(static_cast<std::uint32_t>(perMinute10 / 60)) + u" files/s";
  }
  return t;
}

void ConsoleHost::Draw(const std::u16string& line) {
  std::u16string out = u"\r" + line;
  const std::size_t columns = DisplayColumns(line);
  // Spaces cover the tail of a longer line drawn before, which the carriage return alone would
  // leave visible.
  if (columns < drawnColumns_) out.append(drawnColumns_ - columns, u' ');
  drawnColumns_ = columns;
  platform::WriteStderr(out);
}

void ConsoleHost::EndLine() {
  // Nothing is drawn, so there is nothing to clear.
  if (drawnColumns_ == 0) return;
  // Draws an empty line, which is all padding, then returns to column 0 so the next write starts
  // on a blank line.
  Draw(u"");
  platform::WriteStderr(u"\r");
  drawnColumns_ = 0;
}

void ConsoleHost::ShowFileName(const std::u16string& text) {
  // Stored even off a terminal, where no progress line is drawn.
  fileName_ = EscapedControls(text);
  if (!terminal_) return;
  std::uint32_t n = 0;
  // index_ is read as decimal digits. Files done are counted as those before the current one, so
  // index 1 gives 0 done and no rate.
  for (char16_t c : index_) n = n * 10 + static_cast<std::uint32_t>(c - u'0');
  const std::u16string head = u"[" + index_ + total_ + u"] ";
  std::u16string tail = u"  " + Timing(n > 0 ? n - 1 : 0);
  if (worker_ != nullptr && worker_->CancelRequested()) tail += u"  (stopping after the files under way)";
  // Columns left for the name out of 78. When head and tail already take 78 or more, 8 is used,
  // the narrowest width Shortened still cuts to.
  const std::size_t room = kLineColumns > DisplayColumns(head + tail)
                               ? kLineColumns - DisplayColumns(head + tail) : 8;
  Draw(head + Shortened(fileName_, room) + tail);
}

void ConsoleHost::EntryDone(const EntryResult& entry) {
  // The name, also inside the converter's line, as the terminal may show it.
  const std::u16string head = u"[" + DecimalText(entry.index + 1ll) + total_ + u"] " +
                              EscapedControls(entry.fileName) + u": ";
  // Empty for a converted file. A folder without photos gets a fixed note, and a failure gets its
  // result text.
  std::u16string note;
  if (entry.folder) note = u"a folder without photos: listed, nothing converted";
  else if (!entry.converted) note = EscapedControls(entry.resultText);
  // On a terminal, converted files print nothing of their own, since the progress line covers
  // them.
  if (terminal_) {
    // Failures stay on the screen above the progress line.
    if (!note.empty()) {
      EndLine();
      platform::WriteStderr(head + note + u"\n");
    }
    return;
  }
  // Off a terminal every entry gets one line, with the timing counting this entry as done.
  platform::WriteStderr(head + (note.empty() ? EscapedControls(entry.resultText) : note) + u" (" +
                        Timing(entry.index + 1) + u")\n");
}

void ConsoleHost::ShowError(const std::u16string& message) {
  // Clears the progress line first, so the message does not land in the middle of it.
  EndLine();
  platform::WriteStderr(u"korvane-resize: " + message + u"\n");
}

void ConsoleHost::OpenFolder(const std::u16string& folder) {
  if (openFolder_) platform::OpenWithShell(0, folder);
}

// Leaves the cursor at column 0 of a blank line.
void ConsoleHost::Finished() { EndLine(); }

}  // namespace korvane::cli
