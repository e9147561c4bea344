// The one place that decides which loops run. Every hot kernel has a plain
// form (baseline instruction set: SSE2, which both builds assume) and a wide
// one (AVX2, hand-written with effects/vector.h or the plain source compiled
// again for AVX2); each entry below picks one, in kernel_paths.cpp, from the
// build (does this compiler target x86 with AVX2?), the processor (does it
// have AVX2?) and the tests' switch. The kernel files define the two forms
// side by side and never ask themselves. effects/README.md lists which
// kernel has which forms.
//
// The 32-bit build (the program people run) has the same wide loops as the
// 64-bit one: AVX2 exists in 32-bit mode too, with eight vector registers
// instead of sixteen. Both forms give the same bytes: the loops are integer
// code or IEEE double arithmetic, and no fused multiply-add is enabled.
#pragma once

#include <cstddef>
#include <cstdint>

// The wide loops and the plain ones must agree on double rounding too.
#include "effects/ieee_double.h"

// The build switch: the wide forms exist only where the compiler can target
// AVX2 for single functions.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KORVANE_WIDE_TARGET __attribute__((target("avx2")))
#define KORVANE_WIDE_FEATURE "avx2"
#define KORVANE_WIDE_X86 1
#else
#define KORVANE_WIDE_TARGET
#endif

#if defined(__GNUC__)
#define KORVANE_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KORVANE_ALWAYS_INLINE inline
#endif

namespace korvane {

// The tests' switch: false makes every entry take the plain form, so that a
// test can compare both (tests/support/wide_path_switch.h sets it for a scope).
bool& WidePathAllowed();

// The wide forms run: built in, the processor has them, and the switch allows.
bool UseWide();

struct LevelStats;     // contrast.h
struct VignetteMask;   // vignette.h
struct BlendScratch;   // vignette.cpp
struct PixelBooster;   // saturation_boost.cpp
struct LayerPaint;     // outline_shadow.cpp
struct BlurKernel;     // blur.cpp
struct BlurScratch;    // blur.cpp

// Each kernel: the entry the effects call, then its plain and its wide form
// (same arguments), defined next to each other in the file named.

// row_copy.cpp: whole rows copied inside the effects' passes (no overlap).
void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t n);
void CopyRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n);
KORVANE_WIDE_TARGET void CopyRowWide(std::uint8_t* to, const std::uint8_t* from, std::size_t n);

// blur.cpp: the blurs and soft focus, the whole picture.
void BlurRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
              const BlurKernel& k, bool soft, BlurScratch& s);
void BlurRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
                   const BlurKernel& k, bool soft, BlurScratch& s);
KORVANE_WIDE_TARGET void BlurRowsWide(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                      bool singleChannel, const BlurKernel& k, bool soft, BlurScratch& s);

// color_mode.cpp: the colour modes other than the vivid ones.
void ColorModeRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, std::int32_t mode,
                   std::uint32_t monoColor);
void ColorModeRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, std::int32_t mode,
                        std::uint32_t monoColor);
KORVANE_WIDE_TARGET void ColorModeRowsWide(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                           std::int32_t mode, std::uint32_t monoColor);

// saturation_boost.cpp: the vivid modes' pixels, through the colour cache.
void BoostRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, const PixelBooster& one);
void BoostRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, const PixelBooster& one);
KORVANE_WIDE_TARGET void BoostRowsWide(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                       const PixelBooster& one);

// contrast.cpp: a colour picture's darkest, brightest and mean luminance.
void ColorLevels(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, LevelStats& out);
void ColorLevelsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, LevelStats& out);
KORVANE_WIDE_TARGET void ColorLevelsWide(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                         LevelStats& out);

// contrast_map.cpp: every byte through the stretch's table (not the identity).
void MapContrastRows(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes, const std::uint8_t* map,
                     double scale);
void MapContrastRowsPlain(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                          const std::uint8_t* map, double scale);
KORVANE_WIDE_TARGET void MapContrastRowsWide(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                                             const std::uint8_t* map, double scale);

// vignette.cpp: the mask's blend outside each row's kept run, grey and colour.
void BlendGrayRows(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                   BlendScratch& s);
void BlendGrayRowsPlain(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                        BlendScratch& s);
KORVANE_WIDE_TARGET void BlendGrayRowsWide(std::uint8_t* const* rows, const VignetteMask& mask,
                                           const std::uint32_t* color, BlendScratch& s);
void BlendRgbRows(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color, BlendScratch& s);
void BlendRgbRowsPlain(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                       BlendScratch& s);
KORVANE_WIDE_TARGET void BlendRgbRowsWide(std::uint8_t* const* rows, const VignetteMask& mask,
                                          const std::uint32_t* color, BlendScratch& s);

// outline_shadow.cpp: a layer's grey plane, the outline's mask, a layer's paint.
void GrayPlane(std::uint8_t* const* rows, std::uint8_t* const* plane, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::uint8_t group);
void GrayPlanePlain(std::uint8_t* const* rows, std::uint8_t* const* plane, std::uint32_t width,
                    std::uint32_t height, bool singleChannel, std::uint8_t group);
KORVANE_WIDE_TARGET void GrayPlaneWide(std::uint8_t* const* rows, std::uint8_t* const* plane, std::uint32_t width,
                                       std::uint32_t height, bool singleChannel, std::uint8_t group);
// The outline's mask of rows first..first+count-1 of the plane `src`, row
// first + k into mask[k].
void OutlineMask(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width, std::uint32_t height,
                 std::uint32_t first, std::uint32_t count, std::int32_t level, std::uint16_t* column);
void OutlineMaskPlain(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width,
                      std::uint32_t height, std::uint32_t first, std::uint32_t count, std::int32_t level,
                      std::uint16_t* column);
KORVANE_WIDE_TARGET void OutlineMaskWide(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t first, std::uint32_t count,
                                         std::int32_t level, std::uint16_t* column);
void PaintLayer(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width, std::uint32_t height,
                bool singleChannel, const LayerPaint& paint);
void PaintLayerPlain(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width,
                     std::uint32_t height, bool singleChannel, const LayerPaint& paint);
KORVANE_WIDE_TARGET void PaintLayerWide(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width,
                                        std::uint32_t height, bool singleChannel, const LayerPaint& paint);

// rank_filter.cpp: the filter's interior rows (sorted columns in four
// scratch rows of `width` bytes).
void RankInteriorRows(std::uint8_t* const* src, std::uint8_t* const* dst, std::uint32_t width,
                      std::uint32_t height, std::uint8_t* scratch);
void RankInteriorRowsPlain(std::uint8_t* const* src, std::uint8_t* const* dst, std::uint32_t width,
                           std::uint32_t height, std::uint8_t* scratch);
KORVANE_WIDE_TARGET void RankInteriorRowsWide(std::uint8_t* const* src, std::uint8_t* const* dst,
                                              std::uint32_t width, std::uint32_t height, std::uint8_t* scratch);

}  // namespace korvane
