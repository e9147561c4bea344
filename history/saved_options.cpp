// The readers: LoadSavedOptions, ReadViewMode and ParseHexColor. They take
// whatever the file holds (hand edits, cut or foreign files) and never read
// past it: what does not parse keeps its reset value.
#include "history/history_file.h"

#include <new>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "settings/number_text.h"

namespace korvane {
namespace {

// The newest entry sits at the top, so the head of a long log is enough.
constexpr std::uint64_t kHeadBytes = 1024 * 1024;

// Walks the fields of a line: each runs to its terminator, the next starts
// two units later (past ", " or CR LF). Once a terminator is missing, every
// later field is missing too.
class FieldWalk {
 public:
  FieldWalk(std::u16string_view text, std::size_t start) : text_(text), pos_(start) {}

  bool Next(std::u16string_view terminators, std::u16string_view* field) {
    if (!ok_) return false;
    const std::size_t end = text_.find_first_of(terminators, pos_);
    if (end == std::u16string_view::npos) return ok_ = false;
    std::u16string_view f = text_.substr(pos_, end - pos_);
    // The field is compared as a terminated string: a stray zero ends it.
    const std::size_t zero = f.find(u'\0');
    *field = zero == std::u16string_view::npos ? f : f.substr(0, zero);
    pos_ = end + 2;
    return true;
  }

  // Moves just past the next `c`; false (and done) when there is none.
  bool SkipPast(char16_t c) {
    if (!ok_) return false;
    const std::size_t at = text_.find(c, pos_);
    if (at == std::u16string_view::npos) return ok_ = false;
    pos_ = at + 1;
    return true;
  }

 private:
  std::u16string_view text_;
  std::size_t pos_;
  bool ok_ = true;
};

// The index of the first label in the stretch that `key` + "=" + label
// matches, or -1.
int MatchKeyed(std::u16string_view field, std::u16string_view key, OptionStretch labels) {
  for (int i = 0; i < labels.count; ++i) {
    std::u16string expected(key);
    expected += u'=';
    expected += OptionLabel(labels, i);
    if (EqualsIgnoringAsciiCase(field, expected)) return i;
  }
  return -1;
}

int MatchPlain(std::u16string_view field, OptionStretch labels) {
  for (int i = 0; i < labels.count; ++i)
    if (EqualsIgnoringAsciiCase(field, OptionLabel(labels, i))) return i;
  return -1;
}

int MatchNumber(std::u16string_view field, std::u16string_view keyAndPrefix, const int* values,
                int count) {
  for (int i = 0; i < count; ++i)
    if (EqualsIgnoringAsciiCase(field, std::u16string(keyAndPrefix) + DecimalText(values[i]))) return i;
  return -1;
}

void SetIfFound(std::int32_t& setting, int index) {
  if (index >= 0) setting = index;
}

// Leading decimal digits of `text` as a number up to `max`: how many units
// they take, 0 when there are none or the number passes `max`.
std::size_t ReadNumber(std::u16string_view text, std::int32_t max, std::int32_t* value) {
  std::size_t n = 0;
  std::int32_t v = 0;
  while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') {
    v = v * 10 + (text[n] - u'0');
    if (v > max) return 0;
    ++n;
  }
  *value = v;
  return n;
}

// `text` is a number up to `max` followed by exactly `tail`.
bool NumberThen(std::u16string_view text, std::u16string_view tail, std::int32_t max, std::int32_t* value) {
  const std::size_t n = ReadNumber(text, max, value);
  return n > 0 && text.substr(n) == tail;
}

bool StartsWith(std::u16string_view text, std::u16string_view head) { return text.substr(0, head.size()) == head; }

// "縮小率=1/%d", "縮小率=長辺%dpx" or "縮小率=%dx%d以内"; anything else keeps the size.
void ReadSize(std::u16string_view f, OutputSettings& s) {
  const int scale = MatchNumber(f, u"縮小率=1/", scaleDenominators, kScaleCount);
  if (scale >= 0) {
    s.sizeMode = kSizeScale;
    s.scale = scale;
    return;
  }
  const std::u16string_view key = u"縮小率=";
  if (!StartsWith(f, key)) return;
  f.remove_prefix(key.size());
  std::int32_t a = 0, b = 0;
  const std::u16string_view longEdge = u"長辺";
  if (StartsWith(f, longEdge)) {
    if (NumberThen(f.substr(longEdge.size()), u"px", kMaxAskedSide, &a) && a > 0) {
      s.sizeMode = kSizeLongEdge;
      s.longEdge = a;
    }
    return;
  }
  const std::size_t n = ReadNumber(f, kMaxAskedSide, &a);
  if (n == 0 || n >= f.size() || (f[n] != u'x' && f[n] != u'X')) return;
  if (!NumberThen(f.substr(n + 1), u"以内", kMaxAskedSide, &b) || (a == 0 && b == 0)) return;
  s.sizeMode = kSizeFit;
  s.fitWidth = a;
  s.fitHeight = b;
}

// "クオリティ=%d" or "クオリティ=%dKB以下"; anything else keeps the quality.
void ReadQuality(std::u16string_view f, OutputSettings& s) {
  const int quality = MatchNumber(f, u"クオリティ=", qualityValues, kQualityCount);
  if (quality >= 0) {
    s.quality = quality;
    s.maxKb = 0;
    return;
  }
  const std::u16string_view key = u"クオリティ=";
  std::int32_t kb = 0;
  if (StartsWith(f, key) && NumberThen(f.substr(key.size()), u"KB以下", kMaxFileKb, &kb) && kb >= kMinFileKb)
    s.maxKb = kb;
}

// Fields a to j of the newest entry, from the start of its settings line.
void ReadFields(std::u16string_view text, std::size_t start, OutputSettings& s) {
  FieldWalk walk(text, start);
  std::u16string_view f;
  const std::u16string_view comma = u",";
  const std::u16string_view lineEnd = u"\r\n";
  if (!walk.Next(comma, &f)) return;
  ReadSize(f, s);
  if (!walk.Next(comma, &f)) return;
  SetIfFound(s.colorMode, MatchKeyed(f, u"カラー", kColorModeLabels));
  if (!walk.Next(comma, &f)) return;
  s.monoColor = ParseHexColor(f);
  if (!walk.Next(comma, &f)) return;
  SetIfFound(s.contrast, MatchKeyed(f, u"コントラスト", kContrastLabels));
  if (!walk.Next(comma, &f)) return;
  SetIfFound(s.blur, MatchKeyed(f, u"ぼかし", kBlurLabels));
  if (!walk.Next(comma, &f)) return;
  SetIfFound(s.rotation, MatchKeyed(f, u"回転・反転", kRotationLabels));
  if (!walk.Next(lineEnd, &f)) return;
  ReadQuality(f, s);

  // The vignette line: after its first colon.
  if (!walk.SkipPast(u':') || !walk.Next(comma, &f)) return;
  if (f == u"なし") {
    s.vignetteOn = 0;
  } else {
    s.vignetteOn = 1;
    s.vignetteRgb = ParseHexColor(f);
  }
  if (!walk.Next(comma, &f)) return;
  SetIfFound(s.vignetteShape, MatchPlain(f, kVignetteShapeLabels));
  if (!walk.Next(lineEnd, &f)) return;
  SetIfFound(s.vignetteThickness, MatchPlain(f, kVignetteThicknessLabels));
}

}  // namespace

std::uint32_t ParseHexColor(std::u16string_view text) {
  if (text.size() != 6) return 0xFFFFFF;
  std::uint32_t value = 0;
  for (char16_t c : text) {
    std::uint32_t digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else return 0xFFFFFF;
    value = value << 4 | digit;
  }
  return value;
}

void LoadSavedOptions(std::u16string_view appFolder, OutputSettings& settings) {
  settings.Reset();
  const auto lock = LockHistoryFile();
  platform::File file = OpenHistoryFile(appFolder);
  std::uint64_t size = 0;
  if (!file.IsOpen() || !file.Size(&size)) return;
  std::string bytes;
  if (!platform::ReadBytes(file, size < kHeadBytes ? size : kHeadBytes, &bytes)) return;
  file.Close();

  std::u16string text;
  try {
    text = Utf16FromLeBytes(bytes);
  } catch (const std::bad_alloc&) {
    return;
  }
  ParseSavedOptions(text, settings);
}

void ParseSavedOptions(std::u16string_view text, OutputSettings& settings) {
  // The settings line of the newest entry follows the third line feed.
  std::size_t at = 0;
  for (int lf = 0; lf < 3; ++lf) {
    const std::size_t found = text.find(u'\n', at);
    if (found == std::u16string_view::npos) return;
    at = found + 1;
  }
  ReadFields(text, at, settings);
}

void ReadViewMode(std::u16string_view appFolder, OutputSettings& settings) {
  const auto lock = LockHistoryFile();
  platform::File file = OpenHistoryFile(appFolder);
  std::uint64_t size = 0;
  if (!file.IsOpen() || !file.Size(&size) || size < 2) return;
  // Only the last whole code unit counts; a trailing odd byte is ignored.
  const std::uint64_t last = (size / 2 - 1) * 2;
  std::string unit;
  if (!file.Seek(last) || !platform::ReadBytes(file, 2, &unit)) return;
  settings.compactView = static_cast<unsigned char>(unit[0]) & 1;
}

}  // namespace korvane
