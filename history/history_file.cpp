// The writers: PrependHistoryEntry and WriteViewLetter. Each takes the
// program folder's writer turn, reads the whole file, makes the whole new
// content in memory and puts it in place of the file in one step.
#include "history/history_file.h"

#include <new>

#include "history/time_stamp.h"
#include "platform/file_replacement.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "settings/number_text.h"
#include "settings/option_text.h"

namespace korvane {

const char16_t kHistoryFileName[] = u"履歴.txt";
const char16_t kCancelLine[] = u"---------- 処理が中断されました -----------\r\n";

namespace {

constexpr char16_t kByteOrderMark = u'\xFEFF';
// Beyond this the old content is not read into memory: the write is
// dropped, as when its buffer cannot be had.
constexpr std::uint64_t kMaxHistoryBytes = 256ull * 1024 * 1024;
// How long an open refused by another holder is tried again.
constexpr int kSharingRetries = 20;
constexpr std::uint32_t kSharingRetryMs = 50;
// A reader of the old file (another program starting) only holds it for a
// moment; a read-only file refuses every time, so this stays short.
constexpr int kReplaceRetries = 6;
// How long a writer waits for one in another process to finish.
constexpr std::uint32_t kTurnWaitMs = 5000;

std::mutex historyMutex;

// The file's bytes, and whether there is a file. False when there is one
// that cannot be read: a folder, a file another program keeps to itself, or
// one too big to hold.
bool ReadHistoryBytes(std::u16string_view appFolder, std::string* bytes, bool* exists) {
  bytes->clear();
  platform::File file = OpenHistoryFile(appFolder);
  *exists = file.IsOpen() || platform::QueryAttributes(HistoryFilePath(appFolder)).exists;
  if (!file.IsOpen()) return !*exists;
  std::uint64_t size = 0;
  return file.Size(&size) && size <= kMaxHistoryBytes && platform::ReadBytes(file, size, bytes);
}

// The letter over the last whole code unit, where the reader looks: a
// trailing odd byte (a damaged file) stays after it. A file of less than
// one unit becomes the letter.
void PutViewLetter(std::string& bytes, bool compactView, int second) {
  const std::size_t at = bytes.size() >= 2 ? (bytes.size() / 2 - 1) * 2 : 0;
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  const char16_t letter = ViewLetter(compactView, second);
  bytes[at] = static_cast<char>(letter & 0xFF);
  bytes[at + 1] = static_cast<char>(letter >> 8);
}

// `bytes` as the whole file: written into a new file beside it, which takes
// the file's name once it is on the disk. Whatever fails on the way (a full
// disk, a read-only file, a folder of that name) leaves the file as it was.
// The caller holds the writers' turn, so the new files of earlier writers
// still there were left by ones ended half-way: they go first.
bool ReplaceHistory(std::u16string_view appFolder, std::string_view bytes) {
  const std::u16string path = HistoryFilePath(appFolder);
  platform::RemoveFilesLeftBeside(path);
  std::u16string newPath;
  platform::File file = platform::CreateFileBeside(path, &newPath);
  if (!file.IsOpen()) return false;
  const bool written = platform::WriteBytes(file, bytes);
  file.Close();
  if (written && platform::FlushFileAt(newPath)) {
    for (int attempt = 0;; ++attempt) {
      if (platform::ReplaceFileWith(newPath, path)) return true;
      if (attempt == kReplaceRetries) break;
      platform::SleepMilliseconds(kSharingRetryMs);
    }
  }
  platform::DeleteFileAt(newPath);
  return false;
}

platform::WriterTurn TakeHistoryTurn(std::u16string_view appFolder) {
  return platform::TakeWriterTurn(std::u16string(appFolder), kTurnWaitMs);
}

}  // namespace

std::unique_lock<std::mutex> LockHistoryFile() { return std::unique_lock<std::mutex>(historyMutex); }

platform::File OpenHistoryFile(std::u16string_view appFolder) {
  const std::u16string path = HistoryFilePath(appFolder);
  for (int attempt = 0;; ++attempt) {
    platform::File file = platform::OpenForReading(path);
    if (file.IsOpen() || attempt == kSharingRetries || !platform::OpenWasRefusedBySharing()) return file;
    platform::SleepMilliseconds(kSharingRetryMs);
  }
}

std::u16string HistoryFilePath(std::u16string_view appFolder) {
  return JoinPath(appFolder, kHistoryFileName);
}

std::u16string HistoryEntryText(const OutputSettings& s, int successCount, int totalCount,
                                bool aborted, const std::optional<std::u16string>& sourceText,
                                const platform::LocalTime& time) {
  std::u16string t = FormatDateTime(time) + u"\r\n";
  t += sourceText ? *sourceText : std::u16string(u"設定保存");
  t += u"\r\n画像数 " + DecimalText(successCount) + u"/" + DecimalText(totalCount) + u"\r\n";
  t += FormatSettingsText(s) + u"\r\n";
  t += u"ふち:" + FormatVignetteText(s) + u"\r\n";
  if (aborted) t += kCancelLine;
  return t;
}

std::u16string WelcomeBlockText(const platform::LocalTime& time) {
  return u"Welcome to Korvane_resize!\r\n" + FormatDateTime(time) + u"\r\n";
}

char16_t ViewLetter(bool compactView, int second) {
  const int s = second < 0 ? 0 : second;
  char16_t letter = static_cast<char16_t>(u'A' + s % 25);
  if (((letter & 1) != 0) != compactView) ++letter;
  return letter;
}

bool WriteViewLetter(std::u16string_view appFolder, bool compactView) {
  const auto lock = LockHistoryFile();
  const platform::WriterTurn turn = TakeHistoryTurn(appFolder);
  std::string bytes;
  bool exists = false;
  if (!turn.IsHeld() || !ReadHistoryBytes(appFolder, &bytes, &exists)) return false;
  const platform::LocalTime now = platform::QueryLocalTime();
  try {
    // A file that is not there yet starts with the welcome block.
    if (!exists) bytes = Utf16LeBytes(WelcomeBlockText(now) + u"A");
    PutViewLetter(bytes, compactView, now.second);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReplaceHistory(appFolder, bytes);
}

bool PrependHistoryEntry(std::u16string_view appFolder, const OutputSettings& settings,
                         int successCount, int totalCount, bool aborted,
                         const std::optional<std::u16string>& sourceText,
                         const platform::LocalTime& time, const ViewModeSource& viewNow) {
  const auto lock = LockHistoryFile();
  const platform::WriterTurn turn = TakeHistoryTurn(appFolder);
  std::string bytes;
  bool exists = false;
  if (!turn.IsHeld() || !ReadHistoryBytes(appFolder, &bytes, &exists)) return false;
  try {
    std::u16string head(1, kByteOrderMark);
    head += HistoryEntryText(settings, successCount, totalCount, aborted, sourceText, time);
    // A file without a letter yet (missing, or emptied) gets a stand-in for
    // the letter to replace, so the entry stays whole.
    head += bytes.empty() ? u"A" : u"\r\n";
    // The old content, without its own byte-order mark, follows the new
    // entry, so the file keeps one mark, at its very start.
    const bool marked = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    bytes.replace(0, marked ? 2 : 0, Utf16LeBytes(head));
    // The view mode of the moment the entry is written, not of the options
    // it logs: a batch ending after a view change made while it ran must
    // not undo it.
    PutViewLetter(bytes, viewNow ? viewNow() : settings.compactView != 0, platform::QueryLocalTime().second);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReplaceHistory(appFolder, bytes);
}

}  // namespace korvane
