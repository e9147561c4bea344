/*
 * Turns the command-line arguments into CliOptions: the files, a few switches, and a list of
 * Change functions, pushed in argument order, that each write one or more OutputSettings fields. A
 * named option value is looked up in a table of English names, then in the program's own labels,
 * and for most options as an index. Compile-time checks keep every table naming each value of its
 * option, with aliases right after the first name. Parsing stops at the first bad argument and
 * leaves a message in `error`. The help, version and kernel-list texts of the tool are built here
 * too.
 */
#include "cli/options.h"

#include <cstdint>

#include "effects/simd/kernels.h"
#include "korvane_version.h"
#include "platform/path.h"
#include "platform/text.h"
#include "settings/number_text.h"

namespace korvane::cli {
namespace {

// One accepted spelling and the value it stands for. In ParseColorArgument the value is a colour
// stored blue first.
struct Name {
  const char16_t* text;
  int value;
};

// English names in the spirit of the English menu; several may share a value.
// The scale is a fraction or its denominator, never an index: "2" is 1/2.
constexpr Name kScaleNames[] = {{u"1/1", 0}, {u"1", 0}, {u"1/2", 1}, {u"2", 1},
                                {u"1/4", 2}, {u"4", 2}, {u"1/8", 3}, {u"8", 3}};
// Aliases such as mono-color and grey follow the first name of their value, which is the one
// NameList shows.
constexpr Name kColorNames[] = {
    {u"original", kColorOriginal}, {u"vivid1", kColorVivid1}, {u"vivid2", kColorVivid2},
    {u"vivid3", kColorVivid3}, {u"vivid4", kColorVivid4}, {u"fade1", kColorFade1},
    {u"fade2", kColorFade2}, {u"fade3", kColorFade3}, {u"fade4", kColorFade4},
    {u"natural-sepia", kColorNaturalSepia}, {u"blue-sepia", kColorBlueSepia},
    {u"sepia1", kColorSepia1}, {u"sepia2", kColorSepia2}, {u"sepia3", kColorSepia3},
    {u"mono", kColorMono}, {u"mono-color", kColorMono}, {u"negative", kColorNegative},
    {u"grayscale", kColorGrayscale}, {u"greyscale", kColorGrayscale}, {u"gray", kColorGrayscale},
    {u"grey", kColorGrayscale}};
constexpr Name kContrastNames[] = {
    {u"original", kContrastOriginal}, {u"auto", kContrastAuto}, {u"level1", kContrastLevel1},
    {u"level2", kContrastLevel2},     {u"level3", kContrastLevel3}, {u"level4", kContrastLevel4},
    {u"level5", kContrastLevel5},     {u"level6", kContrastLevel6}};
constexpr Name kBlurNames[] = {{u"none", kBlurNone},   {u"soft-focus", kBlurSoftFocus},
                               {u"super-soft-focus", kBlurSuperSoftFocus},
                               {u"light", kBlurLight}, {u"medium", kBlurMedium},
                               {u"strong", kBlurStrong}};
constexpr Name kRotationNames[] = {
    {u"none", kRotateNone},       {u"cw", kRotateClockwise},
    {u"clockwise", kRotateClockwise}, {u"right", kRotateClockwise},
    {u"ccw", kRotateCounterClockwise}, {u"counter-clockwise", kRotateCounterClockwise},
    {u"left", kRotateCounterClockwise}, {u"180", kRotate180},
    {u"flip-h", kFlipHorizontal}, {u"mirror", kFlipHorizontal},
    {u"horizontal", kFlipHorizontal}, {u"flip-v", kFlipVertical},
    {u"vertical", kFlipVertical}};
constexpr Name kShapeNames[] = {{u"frame", kShapeFrame},
                                {u"outer", kShapeOuterEllipse}, {u"outer-ellipse", kShapeOuterEllipse},
                                {u"inner", kShapeInnerEllipse}, {u"inner-ellipse", kShapeInnerEllipse}};
constexpr Name kThicknessNames[] = {
    {u"thin", kThicknessThin}, {u"medium", kThicknessMedium}, {u"thick", kThicknessThick}};
constexpr Name kEffectNames[] = {{u"none", kEffectNone}, {u"outline-shadow", kEffectOutlineShadow}};
// "none" is a second spelling of original, not a value of its own.
constexpr Name kFillNames[] = {{u"original", kFillOriginal}, {u"none", kFillOriginal},
                               {u"white", kFillWhite},       {u"black", kFillBlack},
                               {u"custom", kFillCustom},     {u"random-vivid", kFillRandomVivid},
                               {u"random-pale", kFillRandomPale}};
// 0 is large and 1 is compact. The value goes into the compactView flag.
constexpr Name kViewNames[] = {{u"large", 0}, {u"compact", 1}};

// The values 0..count-1 that an option takes, and the stretch of the
// program's labels for them (base < 0: it has none).
constexpr OptionStretch Unlabelled(int count) { return {-1, count}; }
// Unlabelled, so a scale is read only by its names and never by a program label.
constexpr OptionStretch kScaleValues = Unlabelled(kScaleCount);
constexpr OptionStretch kFillValues = Unlabelled(kFillChoiceCount);
constexpr OptionStretch kViewValues = Unlabelled(2);  // compactView is a flag

// True when `names` name every value from 0 to count - 1, in that order, and
// nothing else: NameList lists the first name of each value.
template <std::size_t N>
constexpr bool NamesEachValue(const Name (&names)[N], OptionStretch values) {
  // Each entry must bring the next new value or repeat the one just before it. {0,0,1,2} counts
  // next up to 3, while {0,2} fails at 2 and {1,0} fails at once. The last value must be count -
  // 1.
  int next = 0;
  for (const Name& n : names) {
    if (n.value == next) ++next;
    else if (n.value != next - 1) return false;
  }
  return next == values.count;
}
// Checked at compile time: adding a value to an option's list without a name for it, or placing an
// alias away from its first name, stops the build.
static_assert(NamesEachValue(kScaleNames, kScaleValues), "a name for each scale");
static_assert(NamesEachValue(kColorNames, kColorModeLabels), "a name for each colour mode");
static_assert(NamesEachValue(kContrastNames, kContrastLabels), "a name for each contrast");
static_assert(NamesEachValue(kBlurNames, kBlurLabels), "a name for each blur");
static_assert(NamesEachValue(kRotationNames, kRotationLabels), "a name for each turn");
static_assert(NamesEachValue(kShapeNames, kVignetteShapeLabels), "a name for each shape");
static_assert(NamesEachValue(kThicknessNames, kVignetteThicknessLabels), "a name for each thickness");
static_assert(NamesEachValue(kEffectNames, kSpecialEffectLabels), "a name for each effect");
static_assert(NamesEachValue(kFillNames, kFillValues), "a name for each fill");
static_assert(NamesEachValue(kViewNames, kViewValues), "a name for each view");

// One to three digits with no sign or spaces, so leading zeros pass ("007" is 7). *value is
// written only on success.
bool ParseIndex(const std::u16string& text, int count, int* value) {
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (v >= count) return false;
  *value = v;
  return true;
}

template <std::size_t N>
std::u16string NameList(const Name (&names)[N]) {
  std::u16string list;
  int last = -1;
  for (const Name& n : names) {
    // Skipping repeats works because aliases sit right after their first name, as NamesEachValue
    // checks.
    if (n.value == last) continue;  // the first name of each value
    if (!list.empty()) list += u", ";
    list += n.text;
    last = n.value;
  }
  return list;
}

// An English name, the program's label (when `values` has labels) or, with
// `byIndex`, an index.
template <std::size_t N>
bool ParseChoice(const std::u16string& text, const Name (&names)[N], OptionStretch values, int* value,
                 bool byIndex = true) {
  // English names come first and then labels, both matched case-insensitively on ASCII letters,
  // and the index last. Text that is both a name and an index reads as the name. For the scale,
  // byIndex is false: "2" is the name for 1/2, and "3" is rejected rather than read as index 3,
  // 1/8.
  for (const Name& n : names)
    if (EqualsIgnoringAsciiCase(text, n.text)) return (*value = n.value), true;
  if (values.base >= 0)
    for (int i = 0; i < values.count; ++i)
      if (EqualsIgnoringAsciiCase(text, OptionLabel(values, i))) return (*value = i), true;
  return byIndex && ParseIndex(text, values.count, value);
}

// Only the quality values themselves: an index would read "10" two ways.
bool ParseQuality(const std::u16string& text, int* index) {
  // Compares with the exact decimal text of each quality, so "090" and "+90" fail. It stores the
  // index i, not the quality number.
  for (int i = 0; i < kQualityCount; ++i)
    if (text == DecimalText(qualityValues[i])) return (*index = i), true;
  return false;
}

// Decimal digits alone, from `low` to `high`.
bool ParseNumber(const std::u16string& text, std::int32_t low, std::int32_t high, std::int32_t* value) {
  // At most ten digits, so v fits in long long without overflow. The range is checked before the
  // narrowing cast, so the stored value is the one read.
  if (text.empty() || text.size() > 10) return false;
  long long v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (v < low || v > high) return false;
  *value = static_cast<std::int32_t>(v);
  return true;
}

// "WxH", each side 0..kMaxAskedSide and not both 0.
bool ParseBox(const std::u16string& text, std::int32_t* width, std::int32_t* height) {
  // The first x, X or multiplication sign splits the text. "1920x" fails because the empty height
  // has no digits, and "0x0" fails the not-both-0 rule.
  std::size_t x = text.find_first_of(u"xX×");
  if (x == std::u16string::npos) return false;
  return ParseNumber(text.substr(0, x), 0, kMaxAskedSide, width) &&
         ParseNumber(text.substr(x + 1), 0, kMaxAskedSide, height) && (*width != 0 || *height != 0);
}

// Case-insensitive on ASCII letters, and nothing is stored for any other text.
bool ParseFlag(const std::u16string& text, std::uint8_t* flag) {
  for (const char16_t* on : {u"on", u"yes", u"true", u"1"})
    if (EqualsIgnoringAsciiCase(text, on)) return (*flag = 1), true;
  for (const char16_t* off : {u"off", u"no", u"false", u"0"})
    if (EqualsIgnoringAsciiCase(text, off)) return (*flag = 0), true;
  return false;
}

bool ParseLevel(const std::u16string& text, std::int32_t* level) {
  int v = 0;
  // A count of 256 gives 0..255, which the three-digit limit of ParseIndex also allows.
  if (!ParseIndex(text, 256, &v)) return false;
  *level = v;
  return true;
}

// Always at least one part: "" gives {""}, and "a,,b" gives a, "" and b.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
    if (at == std::u16string::npos) return parts;
    start = at + 1;
  }
}

using Change = std::function<void(OutputSettings&)>;

// "none" | COLOR[,SHAPE[,THICKNESS]]
bool ParseVignette(const std::u16string& text, Change* change, std::u16string* error) {
  // These spellings switch the vignette off and leave its colour, shape and thickness as they
  // were.
  if (EqualsIgnoringAsciiCase(text, u"none") || EqualsIgnoringAsciiCase(text, u"off") || text == u"なし") {
    *change = [](OutputSettings& s) { s.vignetteOn = 0; };
    return true;
  }
  const std::vector<std::u16string> parts = Split(text, u',');
  ColorRef color = 0;
  // -1 means not given. The change then keeps the shape already in the settings, so "--vignette
  // black" changes only the colour.
  int shape = -1;
  int thickness = -1;
  // Split never returns an empty list, so parts[0] exists. The first part must be a colour.
  if (parts.size() > 3 || !ParseColorArgument(parts[0], &color)) {
    *error = u"--vignette: expected none or COLOR[,SHAPE[,THICKNESS]], got \"" + text + u"\"";
    return false;
  }
  if (parts.size() > 1 &&
      !ParseChoice(parts[1], kShapeNames, kVignetteShapeLabels, &shape)) {
    *error = u"--vignette: unknown shape \"" + parts[1] + u"\" (" + NameList(kShapeNames) + u")";
    return false;
  }
  if (parts.size() > 2 && !ParseChoice(parts[2], kThicknessNames, kVignetteThicknessLabels, &thickness)) {
    *error = u"--vignette: unknown thickness \"" + parts[2] + u"\" (" +
             NameList(kThicknessNames) + u")";
    return false;
  }
  *change = [color, shape, thickness](OutputSettings& s) {
    s.vignetteOn = 1;
    s.vignetteRgb = color;
    if (shape >= 0) s.vignetteShape = shape;
    if (thickness >= 0) s.vignetteThickness = thickness;
  };
  return true;
}

// The key prefix of a layer and the member pointers of its fields.
struct NamedLayer {
  const char16_t* name;
  LayerFields fields;
};
constexpr NamedLayer kNamedLayers[] = {{u"outline", kOutlineLayer}, {u"shadow", kShadowLayer}};

// Hands the field that `key` names in one of the layers to the reader of its
// kind; false when `key` names none.
template <typename FillOf, typename ColorOf, typename LevelOf, typename FlagOf>
bool LayerKey(const std::u16string& key, FillOf& fillOf, ColorOf& colorOf, LevelOf& levelOf, FlagOf& flagOf) {
  // Matches the bare name and the name with -color, -level, -grouping, -smoothing or -before-blur,
  // and passes the field to the reader for its kind. The continue skips the return, so any match
  // ends in true.
  for (const NamedLayer& layer : kNamedLayers) {
    const std::u16string name = layer.name;
    const LayerFields& l = layer.fields;
    if (key == name) fillOf(l.fill.choice);
    else if (key == name + u"-color") colorOf(l.fill.rgb);
    else if (key == name + u"-level") levelOf(l.level);
    else if (key == name + u"-grouping") flagOf(l.grouping);
    else if (key == name + u"-smoothing") flagOf(l.smoothing);
    else if (key == name + u"-before-blur") flagOf(l.beforeBlur);
    else continue;
    return true;
  }
  return false;
}

// KEY=VALUE[,KEY=VALUE...] over the outline-and-shadow parameters.
bool ParseOutlineShadow(const std::u16string& text, std::vector<Change>* changes,
                        std::u16string* error) {
  // An item without '=' gets an empty value, which none of the readers below accepts. An empty
  // argument gives one empty key, which is unknown.
  for (const std::u16string& item : Split(text, u',')) {
    const std::size_t eq = item.find(u'=');
    const std::u16string key = item.substr(0, eq);
    const std::u16string value = eq == std::u16string::npos ? std::u16string() : item.substr(eq + 1);
    int fill = 0;
    ColorRef color = 0;
    std::int32_t level = 0;
    std::uint8_t flag = 0;
    bool ok = true;
    Change c;
    // Each reader sets ok and c through the captures. The fill also takes an index, so "outline=2"
    // works.
    auto fillOf = [&](std::int32_t OutlineShadowSettings::*field) {
      ok = ParseChoice(value, kFillNames, kFillValues, &fill);
      c = [field, fill](OutputSettings& s) { s.outlineShadow.*field = fill; };
    };
    auto colorOf = [&](ColorRef OutlineShadowSettings::*field) {
      ok = ParseColorArgument(value, &color);
      c = [field, color](OutputSettings& s) { s.outlineShadow.*field = color; };
    };
    auto levelOf = [&](std::int32_t OutlineShadowSettings::*field) {
      ok = ParseLevel(value, &level);
      c = [field, level](OutputSettings& s) { s.outlineShadow.*field = level; };
    };
    auto flagOf = [&](std::uint8_t OutlineShadowSettings::*field) {
      ok = ParseFlag(value, &flag);
      c = [field, flag](OutputSettings& s) { s.outlineShadow.*field = flag; };
    };
    // Each layer's keys are its name and the name with a suffix per field.
    bool known = true;
    if (key == u"background") fillOf(kBackgroundFill.choice);
    else if (key == u"background-color") colorOf(kBackgroundFill.rgb);
    else if (key == u"outline-under-shadow") flagOf(&OutlineShadowSettings::outlineUnderShadow);
    else if (key == u"shadow-takes-outline-color") flagOf(&OutlineShadowSettings::shadowTakesOutlineColor);
    else known = LayerKey(key, fillOf, colorOf, levelOf, flagOf);
    // An unknown key is reported before a bad value. For such a key no reader ran, so ok is still
    // true.
    if (!known) {
      *error = u"--outline-shadow: unknown parameter \"" + key + u"\"";
      return false;
    }
    if (!ok) {
      *error = u"--outline-shadow: bad value \"" + value + u"\" for " + key;
      return false;
    }
    // One change per item, in the order given.
    changes->push_back(c);
  }
  return true;
}

}  // namespace

bool ParseColorArgument(const std::u16string& text, ColorRef* color) {
  // Values are already in the stored blue-first order: red is 0x0000FF.
  const Name named[] = {{u"white", 0xFFFFFF}, {u"black", 0x000000}, {u"red", 0x0000FF},
                        {u"green", 0x00FF00}, {u"blue", 0xFF0000}};
  for (const Name& n : named)
    if (EqualsIgnoringAsciiCase(text, n.text)) return (*color = static_cast<ColorRef>(n.value)), true;
  std::u16string hex = !text.empty() && text[0] == u'#' ? text.substr(1) : text;
  // Exactly six hex digits, in any letter case, so short forms such as "#fff" fail.
  if (hex.size() != 6) return false;
  std::uint32_t rgb = 0;
  for (char16_t c : hex) {
    const char16_t l = AsciiLower(c);
    std::uint32_t d;
    if (l >= u'0' && l <= u'9') d = l - u'0';
    else if (l >= u'a' && l <= u'f') d = l - u'a' + 10;
    else return false;
    // "FF8000" builds rgb 0xFF8000, which the swap below stores as 0x0080FF.
    rgb = rgb << 4 | d;
  }
  // Red first on the command line; red in the lowest byte when stored.
  *color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

bool ParseArguments(const std::vector<std::u16string>& args, CliOptions* options,
                    std::u16string* error) {
  // Set by "--", after which every argument is a file, even one starting with '-'.
  bool filesOnly = false;
  // The first option that chose the size, and the quality: a second one that
  // asks otherwise is a usage error rather than silently the later one.
  std::u16string sizeOption, qualityOption;
  const auto once = [&](std::u16string& given, const std::u16string& arg, const char16_t* what) {
    // Repeating the same option passes, and the change it pushes later is the later one. "--scale
    // 2 --fit 100x100" fails with "--fit cannot be used with --scale: give one size". --quality
    // and --max-kb share qualityOption.
    if (given.empty() || given == arg) {
      given = arg;
      return true;
    }
    *error = arg + u" cannot be used with " + given + u": give one " + what;
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::u16string arg = args[i];
    // A lone "-" and any argument not starting with '-' are files.
    if (filesOnly || arg.size() < 2 || arg[0] != u'-') {
      options->files.push_back(arg);
      continue;
    }
    if (arg == u"--") {
      filesOnly = true;
      continue;
    }
    std::u16string value;
    bool hasValue = false;
    const std::size_t eq = arg.find(u'=');
    // Only long options split at '=', and at the first one: "--outline-shadow=outline=white" gives
    // the value "outline=white". "-d=x" and "-j4" stay whole and are unknown.
    if (arg.compare(0, 2, u"--") == 0 && eq != std::u16string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        *error = arg + u" needs a value";
        return false;
      }
      // The next argument is taken as it stands, even when it starts with '-'. i moves past it, so
      // it is not read as a file as well.
      value = args[++i];
      return true;
    };
    // A switch takes no value: "--no-open=no" must not pass for "--no-open".
    auto noValue = [&]() {
      if (!hasValue) return true;
      *error = arg + u" takes no value, got \"" + value + u"\"";
      return false;
    };
    // Shared by the options that pick from a name table: it stores the chosen value through the
    // member pointer `field`. The error lists the names, and the index range when indexes are
    // allowed.
    auto choice = [&](const auto& names, OptionStretch values, std::int32_t OutputSettings::*field,
                      bool byIndex = true) {
      if (!takeValue()) return false;
      int v = 0;
      if (!ParseChoice(value, names, values, &v, byIndex)) {
        *error = arg + u": unknown value \"" + value + u"\" (" + NameList(names) +
                 (byIndex ? u", or an index from 0 to " + DecimalText(values.count - 1) : std::u16string()) +
                 u")";
        return false;
      }
      options->changes.push_back([field, v](OutputSettings& s) { s.*field = v; });
      return true;
    };

    bool ok = true;
    if (arg == u"-h" || arg == u"--help") {
      ok = noValue();
      options->help = true;
    } else if (arg == u"--version") {
      ok = noValue();
      options->version = true;
    } else if (arg == u"--kernels") {
      ok = noValue();
      options->kernels = true;
    } else if (arg == u"--no-open") {
      ok = noValue();
      options->noOpen = true;
    } else if (arg == u"--reset") {
      ok = noValue();
      options->reset = true;
    } else if (arg == u"--no-date") {
      ok = noValue();
      if (ok) options->changes.push_back([](OutputSettings& s) { s.captureDate = 0; });
    } else if (arg == u"-d" || arg == u"--folder") {
      ok = takeValue();
      // "--folder=" gives an empty value, which is rejected.
      if (ok && value.empty()) {
        *error = u"--folder needs a folder name";
        ok = false;
      }
      options->programFolder = value;
    } else if (arg == u"-j" || arg == u"--jobs") {
      int jobs = 0;
      ok = takeValue();
      // A count of 17 admits 0..16, and jobs < 1 rules out 0.
      if (ok && (!ParseIndex(value, 17, &jobs) || jobs < 1)) {
        *error = u"--jobs: expected a number from 1 to 16, got \"" + value + u"\"";
        ok = false;
      }
      options->jobs = static_cast<std::uint32_t>(jobs);
    } else if (arg == u"--scale") {
      ok = once(sizeOption, arg, u"size") && choice(kScaleNames, kScaleValues, &OutputSettings::scale, false);
      // Pushed after the scale change, so the choice of scale also makes it the size mode.
      if (ok) options->changes.push_back([](OutputSettings& s) { s.sizeMode = kSizeScale; });
    } else if (arg == u"--long-edge") {
      std::int32_t side = 0;
      ok = once(sizeOption, arg, u"size") && takeValue();
      // The long edge runs from 1, while --fit allows 0 per side for a free side.
      if (ok && !ParseNumber(value, 1, kMaxAskedSide, &side)) {
        *error = u"--long-edge: expected a number of pixels from 1 to " + DecimalText(kMaxAskedSide) + u", got \"" +
                 value + u"\"";
        ok = false;
      }
      if (ok) options->changes.push_back([side](OutputSettings& s) {
        s.sizeMode = kSizeLongEdge;
        s.longEdge = side;
      });
    } else if (arg == u"--fit") {
      std::int32_t w = 0, h = 0;
      ok = once(sizeOption, arg, u"size") && takeValue();
      if (ok && !ParseBox(value, &w, &h)) {
        *error = u"--fit: expected WIDTHxHEIGHT in pixels, each from 0 (free) to " + DecimalText(kMaxAskedSide) +
                 u" and not both 0, got \"" + value + u"\"";
        ok = false;
      }
      if (ok) options->changes.push_back([w, h](OutputSettings& s) {
        s.sizeMode = kSizeFit;
        s.fitWidth = w;
        s.fitHeight = h;
      });
    } else if (arg == u"--max-kb") {
      std::int32_t kb = 0;
      ok = once(qualityOption, arg, u"quality") && takeValue();
      if (ok && !ParseNumber(value, kMinFileKb, kMaxFileKb, &kb)) {
        *error = u"--max-kb: expected a file size in KB from " + DecimalText(kMinFileKb) + u" to " +
                 DecimalText(kMaxFileKb) + u", got \"" + value + u"\"";
        ok = false;
      }
      if (ok) options->changes.push_back([kb](OutputSettings& s) { s.maxKb = kb; });
    } else if (arg == u"--color" || arg == u"--colour") {
      ok = choice(kColorNames, kColorModeLabels, &OutputSettings::colorMode);
    } else if (arg == u"--contrast") {
      ok = choice(kContrastNames, kContrastLabels, &OutputSettings::contrast);
    } else if (arg == u"--blur") {
      ok = choice(kBlurNames, kBlurLabels, &OutputSettings::blur);
    } else if (arg == u"--rotate") {
      ok = choice(kRotationNames, kRotationLabels, &OutputSettings::rotation);
    } else if (arg == u"--effect") {
      ok = choice(kEffectNames, kSpecialEffectLabels, &OutputSettings::specialEffect);
    } else if (arg == u"--quality") {
      int q = 0;
      ok = once(qualityOption, arg, u"quality") && takeValue();
      if (ok && !ParseQuality(value, &q)) {
        *error = u"--quality: expected 100, 90, ..., 10, got \"" + value + u"\"";
        ok = false;
      }
      // q is the index into qualityValues. The same change also zeroes maxKb.
      if (ok) options->changes.push_back([q](OutputSettings& s) {
        s.quality = q;
        s.maxKb = 0;
      });
    } else if (arg == u"--mono-color" || arg == u"--mono-colour") {
      ColorRef color = 0;
      ok = takeValue();
      if (ok && !ParseColorArgument(value, &color)) {
        *error = u"--mono-color: expected RRGGBB or #RRGGBB (red first) or white, black, red, green, blue";
        ok = false;
      }
      if (ok) options->changes.push_back([color](OutputSettings& s) { s.monoColor = color; });
    } else if (arg == u"--vignette") {
      Change c;
      // ParseVignette writes its own error text.
      ok = takeValue() && ParseVignette(value, &c, error);
      if (ok) options->changes.push_back(c);
    } else if (arg == u"--outline-shadow") {
      // Pushes its changes straight into options->changes, one per KEY=VALUE item.
      ok = takeValue() && ParseOutlineShadow(value, &options->changes, error);
    } else if (arg == u"--view") {
      int v = 0;
      ok = takeValue();
      // Names or the index 0 or 1. There are no labels for the view.
      if (ok && !ParseChoice(value, kViewNames, kViewValues, &v)) {
        *error = u"--view: expected compact or large";
        ok = false;
      }
      if (ok) options->changes.push_back([v](OutputSettings& s) { s.compactView = static_cast<std::uint8_t>(v); });
    } else {
      *error = u"unknown option " + arg;
      ok = false;
    }
    // The first failure ends parsing, with the message in `error`.
    if (!ok) return false;
  }
  return true;
}

// Ends with a newline, so it can be written out as it stands.
std::u16string VersionText() { return u"korvane-resize " + Utf8ToUtf16(KORVANE_VERSION_TEXT) + u"\n"; }

// The kernel lines come as UTF-8 and are converted for output.
std::u16string KernelsText() { return Utf8ToUtf16(simd::KernelLines()); }

std::u16string HelpText() {
  // A raw literal, so the text needs no escapes: "\x1b" below is printed as those four characters.
  // The behaviour it describes lives in ParseArguments and elsewhere and must be kept in step with
  // it by hand.
  return uR"(Usage: korvane-resize [OPTIONS] FILE...

Converts the photo FILEs as one batch, exactly as a drop on the program's
window would: a new folder named from the local time (YYYY_MM_DD_hhmm_ss)
inside the program folder receives the converted files and the report
出力結果.txt; the history file 履歴.txt in the program folder gets the batch's
entry. A folder among the FILEs gives the photos in it and its subfolders
(links not followed), converted into the same folders below the new one
(旅行2024/day1/IMG_0001.jpg) and listed by that path; its other files are
left out, and a folder without any photo is listed as FOLDER. Two FILEs of
one name in one output folder keep both outputs: the later one is saved as
"name (2).jpg" and its report line says so. A batch with nothing to convert
does not open its folder. A batch whose second already
has its folder (the batch before, or runs started together) waits for the
next free second. The options start from those of the history file's newest
entry (the last batch); the options below change them for this batch, and the
batch's entry then saves them for the next one.

Options:
  -d, --folder DIR     the program folder (default: the working directory)
      --scale S        1/1, 1/2, 1/4, 1/8, or the denominator alone: 1, 2, 4, 8
      --long-edge L    the longer side of the photo as written becomes L pixels
                       (1 to 65500), the other in proportion
      --fit WxH        the largest photo in proportion that fits in W x H pixels
                       as written (after --rotate); 0 leaves a side free
                       (--fit 1920x0). --long-edge and --fit never enlarge a
                       photo; one of --scale, --long-edge, --fit at a time
      --color C        original, vivid1..vivid4, fade1..fade4, natural-sepia,
                       blue-sepia, sepia1..sepia3, mono, negative, grayscale
      --mono-color RGB the colour of --color mono: RRGGBB or #RRGGBB, red
                       first as on the web (FF0000 is red)
      --contrast C     original, auto, level1..level6
      --blur B         none, soft-focus, super-soft-focus, light, medium, strong
      --rotate R       none, cw, ccw, 180, flip-h (mirror), flip-v
      --vignette V     none, or COLOR[,SHAPE[,THICKNESS]]: COLOR white, black or
                       RRGGBB / #RRGGBB (red first); SHAPE frame, outer, inner;
                       THICKNESS thin, medium, thick
                       (e.g. --vignette white,frame,thick)
      --quality Q      100, 90, 80, ..., 10
      --max-kb N       instead of --quality: each file at most N KB (1 KB =
                       1024 bytes, N at least 10), at the highest quality that
                       fits; when even quality 10 does not, the photo is made
                       10% smaller at a time until it fits. The report line
                       ends with the quality chosen: (quality 87)
      --effect E       none, outline-shadow
      --outline-shadow KEY=VALUE[,KEY=VALUE...]
                       the outline-and-shadow parameters: background, outline,
                       shadow (original/none, white, black, custom,
                       random-vivid, random-pale); background-color,
                       outline-color, shadow-color (RRGGBB, red first);
                       outline-level, shadow-level (0-255); outline-grouping,
                       outline-smoothing, outline-before-blur, shadow-grouping,
                       shadow-smoothing, shadow-before-blur,
                       outline-under-shadow, shadow-takes-outline-color (on/off)
      --view V         compact or large: the window's view mode kept in the
                       history file
  -j, --jobs N         convert N files at the same time, 1 to 16 (default: one
                       per logical processor, at most 16); the report and the
                       outputs are the same whatever N is
      --reset          start from the reset options, not the saved ones
      --no-date        leave the capture date out of the outputs too (it is
                       not kept in the history file)
      --no-open        do not open the output folder when done
  -h, --help           show this text
      --version        show the version
      --kernels        list the effects' kernels and which form of each runs
                       here: vector (AVX2) or plain, and why; the environment
                       variable KORVANE_PLAIN_KERNELS=1 makes every kernel run
                       its plain form, in this tool and in the program

The report and the history file write colours as the program keeps them,
blue first (BBGGRR): --mono-color FF0000 (red) appears there as 0000FF.

--color, --contrast, --blur, --rotate and --effect also take the program's own
label (e.g. セピアx2) or the index in the program's list (e.g. --color 12).
The effect and its parameters are not kept in the history file. Ctrl+C (and
SIGHUP or SIGTERM) starts no further file: the files being converted are
finished and listed, and the report and the history entry then say that the
batch was stopped. So does a full disk, and the report's last line says why.
Names are shown with their control characters escaped (\x1b, \r).

Formats: JPEG (.jpg .jpeg .jpe .jif .jfif .jfi), HEIC/HEIF (.heic .heif
.hif), AVIF (.avif), PNG (.png) and WebP (.webp), in any letter case; the
file's content decides how it is read, not its name. Every output is a
baseline JPEG: a JPEG name is kept, any other takes its stem and .jpg
(IMG_0001.HEIC is saved as IMG_0001.jpg). Transparent pixels are laid over
white; of an animation only the first frame is converted, of a HEIF its
primary picture. Grey sources give grey outputs.

Photos stand upright: a JPEG's, PNG's or WebP's EXIF orientation is applied,
and so are a HEIF's or AVIF's own turn, mirror and crop (its EXIF orientation
is ignored, as that format says); --rotate then turns the upright photo.
A colour profile (ICC) is carried into the output when its colour model stays
(not for --color grayscale on colour photos, nor for CMYK files) and it is a
whole profile of the output's colour space (RGB for colour, GRAY for grey).
A HEIF or AVIF that states its colours as numbers (such as Display P3 or
BT.2020) gets a profile made from them. 10-, 12- and 16-bit pictures are
rounded to 8 bits; the HDR curves PQ and HLG are not tone-mapped.

What an output carries: its pixels, the colour profile when it is kept, and
the capture date and time (EXIF DateTimeOriginal, and OffsetTimeOriginal when
the source has one), so that photo libraries sort it by the day it was taken;
nothing else of the metadata (no location, camera, serial number, owner,
thumbnail or orientation tag: the turn is in the pixels). --no-date leaves
the date out too.

Exit status: 0 when every FILE was converted, 1 when some were not (or the
batch was stopped), 2 when the batch could not start, 3 when the history file
could not be written (read-only, a folder, a full disk: a line on standard
error names it; the report tells how the FILEs went), 4 when the disk filled
up and the batch stopped.
)";
}

}  // namespace korvane::cli
