/*
 * Sends each kernel entry to its Plain or Wide form. KORVANE_FORM decides on every call, so each
 * entry passes its arguments unchanged to whichever form UseWide allows at that moment. UseWide
 * combines a processor check, made once, with the tests' switch, which it reads on each call.
 * Without the x86 build switch, every entry is bound to the plain form at compile time.
 */
#include "effects/kernel_paths.h"

namespace korvane {

// One flag for the whole process, true until set otherwise. Because UseWide reads it on every
// call, a change takes effect at the next entry called.
bool& WidePathAllowed() {
  static bool allowed = true;
  return allowed;
}

bool UseWide() {
#ifdef KORVANE_WIDE_FEATURE
  // The lambda runs only on the first call, as a function-local static, so the processor is asked
  // about AVX2 once per process.
  static const bool has = [] {
    // Fills in the feature data that __builtin_cpu_supports reads, which may not be ready yet if
    // this runs during static initialization.
    __builtin_cpu_init();
    return __builtin_cpu_supports(KORVANE_WIDE_FEATURE) != 0;
  }();
  // The switch can only turn the wide form off; it never enables AVX2 on a processor that lacks
  // it.
  return has && WidePathAllowed();
#else
  return false;
#endif
}

// The form of kernel K that runs now: KWide or KPlain.
#ifdef KORVANE_WIDE_X86
#define KORVANE_FORM(kernel) (UseWide() ? kernel##Wide : kernel##Plain)
#else
// The wide forms are then never named, so such builds need not define them.
#define KORVANE_FORM(kernel) kernel##Plain
#endif

void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t n) { KORVANE_FORM(CopyRow)(to, from, n); }

void BlurRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
              const BlurKernel& k, bool soft, BlurScratch& s) {
  KORVANE_FORM(BlurRows)(rows, width, height, singleChannel, k, soft, s);
}

void ColorModeRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, std::int32_t mode,
                   std::uint32_t monoColor) {
  KORVANE_FORM(ColorModeRows)(rows, width, height, mode, monoColor);
}

void BoostRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, const PixelBooster& one) {
  KORVANE_FORM(BoostRows)(rows, width, height, one);
}

void ColorLevels(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, LevelStats& out) {
  KORVANE_FORM(ColorLevels)(rows, width, height, out);
}

void MapContrastRows(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes, const std::uint8_t* map,
                     double scale) {
  KORVANE_FORM(MapContrastRows)(rows, height, rowBytes, map, scale);
}

void BlendGrayRows(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                   BlendScratch& s) {
  KORVANE_FORM(BlendGrayRows)(rows, mask, color, s);
}

void BlendRgbRows(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color, BlendScratch& s) {
  KORVANE_FORM(BlendRgbRows)(rows, mask, color, s);
}

void GrayPlane(std::uint8_t* const* rows, std::uint8_t* const* plane, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::uint8_t group) {
  KORVANE_FORM(GrayPlane)(rows, plane, width, height, singleChannel, group);
}

void OutlineMask(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width, std::uint32_t height,
                 std::uint32_t first, std::uint32_t count, std::int32_t level, std::uint16_t* column) {
  KORVANE_FORM(OutlineMask)(src, mask, width, height, first, count, level, column);
}

void PaintLayer(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width, std::uint32_t height,
                bool singleChannel, const LayerPaint& paint) {
  KORVANE_FORM(PaintLayer)(rows, mask, width, height, singleChannel, paint);
}

void RankInteriorRows(std::uint8_t* const* src, std::uint8_t* const* dst, std::uint32_t width,
                      std::uint32_t height, std::uint8_t* scratch) {
  KORVANE_FORM(RankInteriorRows)(src, dst, width, height, scratch);
}

}  // namespace korvane
