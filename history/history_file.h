// The history file "履歴.txt" in the program folder: the log of batches
// (newest first), the saved options (the newest entry) and the view mode
// (the parity of its last character). UTF-16LE, CR LF. Readers open the file
// sharing nothing and close it before returning. Writers never change it in
// place: the whole new content goes into a new file beside it, which then
// takes its name, so the file is the old one or the new one, never a cut
// one. An operation skips what it cannot do; the writers say whether they
// could, and their callers tell the user.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "settings/output_settings.h"

namespace korvane {

extern const char16_t kHistoryFileName[];  // "履歴.txt"

// `appFolder` joined with the history file's name.
std::u16string HistoryFilePath(std::u16string_view appFolder);

// The view mode as it is at the moment of asking (compact: true).
using ViewModeSource = std::function<bool()>;

// Puts one entry at the top of the file (creating it when missing), keeping
// a single byte-order mark at the very start, then rewrites the view letter
// from `viewNow`, asked while the file is held, or else from
// `settings.compactView`: a batch ending after a view change made while it
// ran must not undo it. `sourceText` is the folder of the batch's first
// item, or nothing for Save Options ("設定保存"). False when the entry could
// not be written (the file cannot be read or replaced: read-only, a folder,
// a full disk); the file is then as it was.
bool PrependHistoryEntry(std::u16string_view appFolder, const OutputSettings& settings,
                         int successCount, int totalCount, bool aborted,
                         const std::optional<std::u16string>& sourceText,
                         const platform::LocalTime& time, const ViewModeSource& viewNow = nullptr);

// Resets `settings`, then reads fields scale..quality back from the newest
// entry. Fields that do not parse keep their reset values.
void LoadSavedOptions(std::u16string_view appFolder, OutputSettings& settings);

// Sets `settings.compactView` from the file's last character; leaves it as it
// is when the file is missing or holds no whole character.
void ReadViewMode(std::u16string_view appFolder, OutputSettings& settings);

// Rewrites the file's last character from `compactView` (odd letter: compact),
// creating the file with the welcome block when it does not exist. False, the
// file as it was, when it could not be written.
bool WriteViewLetter(std::u16string_view appFolder, bool compactView);

// Six hexadecimal digits, most significant first; 0xFFFFFF for anything else.
std::uint32_t ParseHexColor(std::u16string_view text);

// --- the pieces, for the writers and their tests ------------------------------

// Every operation on the file holds this lock, so that the writes of a batch
// finishing on its thread and those of the window never meet in one process;
// writers also take the program folder's writer turn, which other processes
// (the command-line tool) take too.
std::unique_lock<std::mutex> LockHistoryFile();
// Opens the file for reading, retrying for a moment while another holder
// keeps it to itself.
platform::File OpenHistoryFile(std::u16string_view appFolder);

// The reading of LoadSavedOptions on the file's code units, without the
// reset: fields that are found overwrite `settings`.
void ParseSavedOptions(std::u16string_view text, OutputSettings& settings);
// Lines 1 to 5 (and the cancel line) of one entry, each ending in CR LF.
std::u16string HistoryEntryText(const OutputSettings& settings, int successCount, int totalCount,
                                bool aborted, const std::optional<std::u16string>& sourceText,
                                const platform::LocalTime& time);
// "Welcome to Korvane_resize!\r\n" and the creation time.
std::u16string WelcomeBlockText(const platform::LocalTime& time);
// A + (second mod 25), moved on by one when its lowest bit is not `compactView`.
char16_t ViewLetter(bool compactView, int second);

// "---------- 処理が中断されました -----------\r\n", the cancel line of the
// report and the history entry (35 units).
extern const char16_t kCancelLine[];

}  // namespace korvane
