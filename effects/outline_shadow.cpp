#include "effects/outline_shadow.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "effects/simd/digit_sums.h"
#include "effects/gray_level.h"
#include "effects/row_copy.h"
#include "effects/simd/kernels.h"
#include "effects/simd/planar_chunks.h"
#include "effects/rank_filter.h"

namespace korvane {
namespace {

// A layer's colour, as the picture's bytes of one pixel.
struct LayerPaint {
  std::uint8_t c[3];
};

constexpr std::uint8_t kGroupBits = 0xC0;  // four levels: 0, 64, 128, 192

// A fill choice outside 0..5 counts as 0: no layer, or the photograph itself
// as the background.
std::int32_t Choice(std::int32_t c) { return c < kFillOriginal || c > kFillRandomPale ? 0 : c; }

std::int32_t Choice(const OutlineShadowSettings& s, const FillFields& f) { return Choice(s.*f.choice); }

ColorRef FillColor(const OutlineShadowSettings& s, const FillFields& f) {
  switch (Choice(s, f)) {
    case kFillWhite: return 0xFFFFFF;
    case kFillBlack: return 0;
    case kFillCustom: return s.*f.rgb;
    default: return s.*f.randomRgb;
  }
}

// A layer is made from the picture before the blur unless it asks to come
// after it and there is a blur.
bool BeforeBlur(const OutlineShadowSettings& s, const LayerFields& l, bool blurOn) {
  return s.*l.beforeBlur || !blurOn;
}

bool EnsurePlane(ImageRows& plane, std::uint32_t width, std::uint32_t height) {
  if (plane.empty()) plane.Allocate(width, height, 1);
  return !plane.empty();
}

// A workspace follows the picture's size: planes of another size are dropped.
void FitWorkspace(OutlineShadowWorkspace& ws, std::uint32_t width, std::uint32_t height) {
  if (ws.width != width || ws.height != height) {
    ws.Free();
    ws.width = width;
    ws.height = height;
  }
}

// The grey plane of a picture: GrayLevel spelled out so that it vectorizes
// (its products and sums are exact, so any evaluation gives the same byte).
KORVANE_ALWAYS_INLINE void GrayRows(std::uint8_t* const* rows, std::uint8_t* const* g, std::uint32_t width,
                                    std::uint32_t height, bool singleChannel, std::uint8_t group) {
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = rows[y];
    std::uint8_t* dst = g[y];
    if (singleChannel) {
      for (std::uint32_t x = 0; x < width; ++x) dst[x] = static_cast<std::uint8_t>(src[x] & group);
    } else {
      for (std::size_t x = 0; x < width; ++x) {
        const auto v = static_cast<std::int32_t>(src[3 * x] * static_cast<double>(0.299f) +
                                                 src[3 * x + 1] * static_cast<double>(0.587f) +
                                                 src[3 * x + 2] * static_cast<double>(0.114f));
        dst[x] = static_cast<std::uint8_t>(v & group);
      }
    }
  }
}

void GrayPlanePlain(std::uint8_t* const* rows, std::uint8_t* const* g, std::uint32_t width, std::uint32_t height,
                    bool singleChannel, std::uint8_t group) {
  GrayRows(rows, g, width, height, singleChannel, group);
}

#ifdef KORVANE_VECTOR_X86
// A colour picture's rows are split into planes a chunk at a time and their
// grey levels computed in integer vector lanes; a grey picture's plane is
// the plain source compiled for AVX2.
KORVANE_VECTOR_TARGET void GrayPlaneVector(std::uint8_t* const* rows, std::uint8_t* const* g, std::uint32_t width,
                                           std::uint32_t height, bool singleChannel, std::uint8_t group) {
  if (!singleChannel) {
    Planes q{};  // entries past a row's end are read, never stored
    alignas(32) std::uint8_t levels[kChunk];
    const vec::Vec mask = vec::Set16(group | (group << 8));
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint8_t* src = rows[y];
      for (std::size_t x = 0; x < width; x += kChunk) {
        const std::size_t n = width - x < kChunk ? width - x : kChunk;
        SplitPixelsVector(src + 3 * x, n, q);
        // A whole chunk goes straight into the plane, a row's last part through
        // `levels` (a copy call per chunk costs the 32-bit program more).
        std::uint8_t* out = n == kChunk ? g[y] + x : levels;
        for (std::size_t i = 0; i < kChunk; i += digits::kBytes) {
          const vec::Vec v = digits::GrayLevelBytes(vec::Load(q.r + i), vec::Load(q.g + i), vec::Load(q.b + i));
          vec::StoreUnaligned(out + i, vec::And(v, mask));
        }
        if (out == levels) std::memcpy(g[y] + x, levels, n);
      }
    }
    return;
  }
  GrayRows(rows, g, width, height, singleChannel, group);
}
#endif

simd::Kernel<decltype(GrayPlanePlain)> GrayPlane(
    __FILE__,
    {"outline and shadow: grey plane", "spelled-out grey level per pixel",
     "colour: hand-written (digit sums on planes); grey pictures: same source, compiled for AVX2"},
    GrayPlanePlain, KORVANE_VECTOR_FORM(GrayPlaneVector));

struct LayerOptions {
  bool grouping;
  bool smoothing;
};

LayerOptions OptionsOf(const OutlineShadowSettings& s, const LayerFields& l) {
  return {s.*l.grouping != 0, s.*l.smoothing != 0};
}

// Makes a layer's grey plane (and its smoothed copy) from the picture as it
// is now; returns the plane the layer's mask reads, or nullptr without
// memory for it.
std::uint8_t* const* MakeLayerPlane(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                    bool singleChannel, LayerOptions o, ImageRows& gray,
                                    ImageRows& smooth) {
  if (!EnsurePlane(gray, width, height)) return nullptr;
  std::uint8_t* const* g = gray.rows();
  const std::uint8_t group = o.grouping ? kGroupBits : 0xFF;
  GrayPlane(rows, g, width, height, singleChannel, group);
  if (!o.smoothing) return g;
  if (!EnsurePlane(smooth, width, height)) return nullptr;
  // The filter only ever selects a sample of its window (or keeps the source
  // value), so a grouped plane stays grouped and needs no second mask.
  RankFilter(g, smooth.rows(), width, height);
  return smooth.rows();
}

struct Layers {
  bool outlineNow;
  bool shadowNow;
};

// Makes the planes of the layers due in this stage. The shadow reads the
// outline's plane when both would be made from the same picture the same way.
void MakeDuePlanes(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                   bool singleChannel, const OutlineShadowSettings& s, Layers due,
                   OutlineShadowWorkspace& ws) {
  const LayerOptions outline = OptionsOf(s, kOutlineLayer);
  const LayerOptions shadow = OptionsOf(s, kShadowLayer);
  if (due.outlineNow)
    ws.outlineSource = MakeLayerPlane(rows, width, height, singleChannel, outline, ws.outlineGray,
                                      ws.outlineSmooth);
  if (due.shadowNow) {
    if (due.outlineNow && ws.outlineSource != nullptr && outline.grouping == shadow.grouping &&
        outline.smoothing == shadow.smoothing) {
      ws.shadowSource = ws.outlineSource;
    } else {
      ws.shadowSource = MakeLayerPlane(rows, width, height, singleChannel, shadow, ws.shadowGray,
                                       ws.shadowSmooth);
    }
  }
}

// 0 where the source is darker by more than `level` than the truncated mean
// of its 3 x 3 neighbourhood (the part inside the plane), else 255.
KORVANE_ALWAYS_INLINE void OutlineMaskRows(std::uint8_t* const* src, std::uint8_t* const* mask,
                                           std::uint32_t width, std::uint32_t height, std::uint32_t first,
                                           std::uint32_t count, std::int32_t level, std::uint16_t* column) {
  // Beyond +-256 the answer no longer changes; clamping keeps the sums small.
  const std::int32_t lv = level < -256 ? -256 : (level > 256 ? 256 : level);
  for (std::uint32_t y = first; y < first + count; ++y) {
    const std::uint32_t r0 = y > 0 ? y - 1 : 0, r1 = y + 1 < height ? y + 1 : y;
    const std::uint32_t rowsIn = r1 - r0 + 1;
    const std::uint8_t *top = src[r0], *mid = src[y], *bottom = src[r1];
    if (rowsIn == 3) {
      for (std::uint32_t x = 0; x < width; ++x) column[x] = static_cast<std::uint16_t>(top[x] + mid[x] + bottom[x]);
    } else if (rowsIn == 2) {
      const std::uint8_t* other = r0 == y ? bottom : top;
      for (std::uint32_t x = 0; x < width; ++x) column[x] = static_cast<std::uint16_t>(mid[x] + other[x]);
    } else {
      for (std::uint32_t x = 0; x < width; ++x) column[x] = mid[x];
    }
    const std::uint8_t* s = src[y];
    std::uint8_t* m = mask[y - first];
    const auto put = [&](std::uint32_t x, std::uint32_t sum, std::uint32_t samples) {
      const std::int32_t mean = static_cast<std::int32_t>(sum / samples);
      m[x] = static_cast<std::uint8_t>(s[x] < mean - lv ? 0 : 255);
    };
    if (width < 3) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t sum = 0;
        for (std::uint32_t c = 0; c < width; ++c) sum += column[c];
        put(x, sum, rowsIn * width);
      }
      continue;
    }
    put(0, column[0] + column[1], rowsIn * 2);
    put(width - 1, column[width - 2] + column[width - 1], rowsIn * 2);
    if (rowsIn == 3) {
      for (std::uint32_t x = 1; x + 1 < width; ++x) {
        const std::int32_t mean = (column[x - 1] + column[x] + column[x + 1]) / 9;
        m[x] = static_cast<std::uint8_t>(s[x] < mean - lv ? 0 : 255);
      }
    } else {
      const std::uint32_t count = rowsIn * 3;
      for (std::uint32_t x = 1; x + 1 < width; ++x)
        put(x, column[x - 1] + column[x] + column[x + 1], count);
    }
  }
}

// One source, compiled for the baseline set and for AVX2.
void OutlineMaskPlain(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width,
                      std::uint32_t height, std::uint32_t first, std::uint32_t count, std::int32_t level,
                      std::uint16_t* column) {
  OutlineMaskRows(src, mask, width, height, first, count, level, column);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void OutlineMaskVector(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t first, std::uint32_t count,
                                             std::int32_t level, std::uint16_t* column) {
  OutlineMaskRows(src, mask, width, height, first, count, level, column);
}
#endif

simd::Kernel<decltype(OutlineMaskPlain)> OutlineMask(
    __FILE__, {"outline mask", "3 x 3 means", "same source, compiled for AVX2"}, OutlineMaskPlain,
    KORVANE_VECTOR_FORM(OutlineMaskVector));

// 0 where the source is below `level`, else 255. The comparison is made on
// bytes (a level outside 1..255 gives the same mask as 0 or 256), which
// vectorizes in sixteen or thirty-two lanes where an int comparison widens
// every byte to four.
void MakeShadowMaskPlain(std::uint8_t* const* src, std::uint8_t* const* mask, std::uint32_t width,
                         std::uint32_t count, std::int32_t level) {
  if (level <= 0 || level > 255) {
    for (std::uint32_t y = 0; y < count; ++y) std::memset(mask[y], level <= 0 ? 255 : 0, width);
    return;
  }
  const auto t = static_cast<std::uint8_t>(level);
  for (std::uint32_t y = 0; y < count; ++y) {
    const std::uint8_t* __restrict s = src[y];
    std::uint8_t* __restrict m = mask[y];
    for (std::uint32_t x = 0; x < width; ++x) m[x] = static_cast<std::uint8_t>(s[x] < t ? 0 : 255);
  }
}

simd::Kernel<decltype(MakeShadowMaskPlain)> MakeShadowMask(
    __FILE__, {"shadow mask", "byte comparisons, vectorized by the compiler", nullptr}, MakeShadowMaskPlain, nullptr);

LayerPaint PaintOf(ColorRef color, bool singleChannel) {
  const auto r = static_cast<std::uint8_t>(color & 0xFF);
  const auto g = static_cast<std::uint8_t>((color >> 8) & 0xFF);
  const auto b = static_cast<std::uint8_t>((color >> 16) & 0xFF);
  if (singleChannel) {
    const std::uint8_t k = GrayLevel(r, g, b);
    return {{k, k, k}};
  }
  return {{r, g, b}};
}

// Rows filled with one colour: a grey row at once, a colour row copied from
// `pattern` (one row of the colour made beforehand) or, without it, pixel by
// pixel.
void FillRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t count, bool singleChannel,
                   LayerPaint p, const std::uint8_t* pattern) {
  for (std::uint32_t y = 0; y < count; ++y) {
    std::uint8_t* d = rows[y];
    if (singleChannel) {
      std::memset(d, p.c[0], width);
    } else if (pattern != nullptr) {
      CopyRow(d, pattern, std::size_t{width} * 3);
    } else {
      for (std::uint32_t x = 0; x < width; ++x, d += 3) {
        d[0] = p.c[0];
        d[1] = p.c[1];
        d[2] = p.c[2];
      }
    }
  }
}

simd::Kernel<decltype(FillRowsPlain)> FillRows(
    __FILE__, {"background fill", "`memset`, or copies of one row of the colour (the row copy)", nullptr},
    FillRowsPlain, nullptr);

KORVANE_ALWAYS_INLINE void PaintRows(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width,
                                     std::uint32_t height, bool singleChannel, LayerPaint p) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* d = rows[y];
    const std::uint8_t* m = mask[y];
    if (singleChannel) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto keep = static_cast<std::uint8_t>(m[x] == 0 ? 0 : 0xFF);
        d[x] = static_cast<std::uint8_t>((d[x] & keep) | (p.c[0] & ~keep));
      }
    } else {
      // Branch-free: mask edges are far too irregular to predict.
      for (std::size_t x = 0; x < width; ++x) {
        const auto keep = static_cast<std::uint8_t>(m[x] == 0 ? 0 : 0xFF);
        d[3 * x] = static_cast<std::uint8_t>((d[3 * x] & keep) | (p.c[0] & ~keep));
        d[3 * x + 1] = static_cast<std::uint8_t>((d[3 * x + 1] & keep) | (p.c[1] & ~keep));
        d[3 * x + 2] = static_cast<std::uint8_t>((d[3 * x + 2] & keep) | (p.c[2] & ~keep));
      }
    }
  }
}

// One source, compiled for the baseline set and for AVX2 (the paint copied
// into the function, where the picture's bytes cannot alias it).
void PaintLayerPlain(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width,
                     std::uint32_t height, bool singleChannel, const LayerPaint& paint) {
  PaintRows(rows, mask, width, height, singleChannel, paint);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void PaintLayerVector(std::uint8_t* const* rows, std::uint8_t* const* mask, std::uint32_t width,
                                            std::uint32_t height, bool singleChannel, const LayerPaint& paint) {
  PaintRows(rows, mask, width, height, singleChannel, paint);
}
#endif

simd::Kernel<decltype(PaintLayerPlain)> PaintLayer(
    __FILE__, {"layer paint", "masked fill", "same source, compiled for AVX2"}, PaintLayerPlain,
    KORVANE_VECTOR_FORM(PaintLayerVector));

}  // namespace

// --- random colours --------------------------------------------------------------

ColorRef HueColor(std::uint32_t hue, std::uint32_t saturation) {
  const std::uint32_t h6 = 6 * (hue & 0xFF), s = saturation & 0xFF;
  const std::uint32_t sector = h6 >> 8, f = h6 & 255;
  const std::uint32_t p = 255 - s, q = 255 - ((s * f) >> 8), t = 255 - ((s * (256 - f)) >> 8);
  std::uint32_t r, g, b;
  switch (sector) {
    case 0: r = 255, g = t, b = p; break;
    case 1: r = q, g = 255, b = p; break;
    case 2: r = p, g = 255, b = t; break;
    case 3: r = p, g = q, b = 255; break;
    case 4: r = t, g = p, b = 255; break;
    default: r = 255, g = p, b = q; break;
  }
  return r | (g << 8) | (b << 16);
}

namespace {

// The linear congruential sequence of the Windows C runtime's rand(), kept
// here rather than borrowed: the same seed gives the same colours in every
// build and on every thread, and no process-wide generator is touched.
struct RandomSequence {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
};

}  // namespace

void PickRandomColors(OutlineShadowSettings& s, std::uint32_t seed) {
  RandomSequence sequence{seed};
  const std::uint32_t h0 = seed & 0xFF;
  const std::uint32_t r1 = sequence.Next();
  const std::uint32_t r2 = sequence.Next();
  const std::uint32_t h1 = (h0 + 32 + r1 % 192) % 256;
  const std::uint32_t h2 = (h0 + 32 + r2 % 192) % 256;
  const auto pick = [&s](const FillFields& f, std::uint32_t hue) {
    s.*f.randomRgb = HueColor(hue, s.*f.choice == kFillRandomVivid ? 255u : 128u);
  };
  pick(kBackgroundFill, h0);
  pick(kOutlineLayer.fill, h1);
  pick(kShadowLayer.fill, h2);
}

// --- the two stages -----------------------------------------------------------------

// A shadow that takes the outline's colour is painted only with an outline.
bool OutlineShadowPaints(const OutlineShadowSettings& s) {
  return Choice(s, kBackgroundFill) != 0 || Choice(s, kOutlineLayer.fill) != 0 ||
         (Choice(s, kShadowLayer.fill) != 0 && !s.shadowTakesOutlineColor);
}

void PrepareOutlineShadow(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                          bool singleChannel, bool blurOn, const OutlineShadowSettings& s,
                          OutlineShadowWorkspace& ws) {
  FitWorkspace(ws, width, height);
  ws.outlineSource = ws.shadowSource = nullptr;
  if (width == 0 || height == 0) return;
  // A layer without a fill never reads its plane, so it is not made.
  const Layers due = {Choice(s, kOutlineLayer.fill) != 0 && BeforeBlur(s, kOutlineLayer, blurOn),
                      Choice(s, kShadowLayer.fill) != 0 && BeforeBlur(s, kShadowLayer, blurOn)};
  MakeDuePlanes(rows, width, height, singleChannel, s, due, ws);
}

bool ApplyOutlineShadow(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                        bool singleChannel, bool blurOn, const OutlineShadowSettings& s,
                        OutlineShadowWorkspace& ws) {
  if (ws.width != width || ws.height != height) {
    // No first stage for this size: nothing made earlier may be used.
    FitWorkspace(ws, width, height);
    ws.outlineSource = ws.shadowSource = nullptr;
  }
  if (width == 0 || height == 0) return true;
  const std::int32_t outline = Choice(s, kOutlineLayer.fill), shadow = Choice(s, kShadowLayer.fill),
                     background = Choice(s, kBackgroundFill);
  const Layers due = {outline != 0 && !BeforeBlur(s, kOutlineLayer, blurOn),
                      shadow != 0 && !BeforeBlur(s, kShadowLayer, blurOn)};
  MakeDuePlanes(rows, width, height, singleChannel, s, due, ws);

  // The masks are made and the layers painted a band of rows at a time, so
  // that each band of the picture is filled and painted while it is in the
  // cache and no mask ever takes a whole plane.
  const std::uint32_t band = height < kMaskBandRows ? height : kMaskBandRows;
  std::unique_ptr<std::uint16_t[]> column;
  bool outlineMasked = false, shadowMasked = false;
  if (outline != 0 && ws.outlineSource != nullptr && EnsurePlane(ws.outlineMask, width, band)) {
    column.reset(new (std::nothrow) std::uint16_t[width]);
    outlineMasked = column != nullptr;
  }
  if (shadow != 0 && ws.shadowSource != nullptr && EnsurePlane(ws.shadowMask, width, band)) shadowMasked = true;
  std::uint8_t* const* const outlineSource = ws.outlineSource;
  std::uint8_t* const* const shadowSource = ws.shadowSource;
  // Planes belong to this picture only.
  ws.outlineSource = ws.shadowSource = nullptr;

  const LayerPaint backgroundPaint = PaintOf(FillColor(s, kBackgroundFill), singleChannel);
  std::unique_ptr<std::uint8_t[]> pattern;
  if (background != 0 && !singleChannel) {
    pattern.reset(new (std::nothrow) std::uint8_t[std::size_t{width} * 3]);
    if (pattern) {
      std::uint8_t* const p = pattern.get();
      FillRows(&p, width, 1, false, backgroundPaint, nullptr);
    }
  }
  const ColorRef outlineColor = FillColor(s, kOutlineLayer.fill);
  const ColorRef shadowColor = s.shadowTakesOutlineColor ? outlineColor : FillColor(s, kShadowLayer.fill);
  const LayerPaint outlinePaint = PaintOf(outlineColor, singleChannel);
  const LayerPaint shadowPaint = PaintOf(shadowColor, singleChannel);
  const bool paintShadow = shadowMasked && (!s.shadowTakesOutlineColor || outline != 0);
  const bool paintOutline = outlineMasked;
  const auto paintOutlineLayer = [&](std::uint8_t* const* part, std::uint32_t count) {
    if (paintOutline) PaintLayer(part, ws.outlineMask.rows(), width, count, singleChannel, outlinePaint);
  };
  const auto paintShadowLayer = [&](std::uint8_t* const* part, std::uint32_t count) {
    if (paintShadow) PaintLayer(part, ws.shadowMask.rows(), width, count, singleChannel, shadowPaint);
  };
  for (std::uint32_t first = 0; first < height; first += band) {
    const std::uint32_t count = height - first < band ? height - first : band;
    std::uint8_t* const* const part = rows + first;
    if (paintOutline)
      OutlineMask(outlineSource, ws.outlineMask.rows(), width, height, first, count, s.outlineLevel, column.get());
    if (paintShadow) MakeShadowMask(shadowSource + first, ws.shadowMask.rows(), width, count, s.shadowLevel);
    if (background != 0) FillRows(part, width, count, singleChannel, backgroundPaint, pattern.get());
    if (s.outlineUnderShadow) {
      paintOutlineLayer(part, count);
      paintShadowLayer(part, count);
    } else {
      paintShadowLayer(part, count);
      paintOutlineLayer(part, count);
    }
  }
  // A shadow in the outline's colour without an outline is never painted.
  const bool shadowWanted = shadow != 0 && (!s.shadowTakesOutlineColor || outline != 0);
  return (outline == 0 || outlineMasked) && (!shadowWanted || shadowMasked);
}

}  // namespace korvane
