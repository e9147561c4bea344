#include "effects/color_mode.h"

#include <cstddef>

#include "effects/simd/digit_sums.h"
#include "effects/gray_level.h"
#include "effects/simd/ieee_double.h"
#include "effects/simd/kernels.h"
#include "effects/simd/planar_chunks.h"
#include "effects/saturation_boost.h"

namespace korvane {
namespace {

// Fixed-point luminance weights: 0.299, 0.587, 0.114 at 2^21 (they sum to
// 2^21 - 1, so a white pixel stays below 255 after the shift).
constexpr std::int32_t kLumR = 627048, kLumG = 1231028, kLumB = 239075;

// --- the integer modes -------------------------------------------------------
// Each is a functor on one pixel, run by plain loops that the compiler
// vectorizes; the vector form has its own kernels for all but the negative.

std::int32_t Clamp255(std::int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

template <int kGrayQuarters>  // how many quarters of the result are grey
struct Fade {
  void operator()(std::uint8_t* px) const {
    const std::int32_t R = px[0], G = px[1], B = px[2];
    const std::int32_t y = (kLumR * R + kLumG * G + kLumB * B) >> 21;
    const auto f = [y](std::int32_t c) {
      if (kGrayQuarters == 1) return (y + 3 * c) >> 2;
      if (kGrayQuarters == 2) return (y + c) >> 1;
      if (kGrayQuarters == 3) return (3 * y + c) >> 2;
      return y;
    };
    px[0] = static_cast<std::uint8_t>(f(R));
    px[1] = static_cast<std::uint8_t>(f(G));
    px[2] = static_cast<std::uint8_t>(f(B));
  }
};

struct NaturalSepia {
  void operator()(std::uint8_t* px) const {
    const std::int32_t R = px[0], G = px[1], B = px[2];
    // At most 5666503 * 255 < 2^31.
    const std::int32_t r = (1648361 * R + 3225419 * G + 792723 * B) >> 22;
    const std::int32_t g = (1463812 * R + 2877292 * G + 704643 * B) >> 22;
    const std::int32_t b = (1140850 * R + 2239758 * G + 549453 * B) >> 22;
    px[0] = static_cast<std::uint8_t>(r > 255 ? 255 : r);
    px[1] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
    px[2] = static_cast<std::uint8_t>(b > 255 ? 255 : b);
  }
};

// Luminance plus a fixed shift per channel, in units of 2^-21 levels.
struct Toned {
  std::int32_t offR, offG, offB;
  void operator()(std::uint8_t* px) const {
    const std::int32_t l = kLumR * px[0] + kLumG * px[1] + kLumB * px[2];  // < 2^29
    px[0] = static_cast<std::uint8_t>(Clamp255((l + offR) >> 21));  // arithmetic shift: floors
    px[1] = static_cast<std::uint8_t>(Clamp255((l + offG) >> 21));
    px[2] = static_cast<std::uint8_t>(Clamp255((l + offB) >> 21));
  }
};

struct Mono {
  std::int32_t m0, m1, m2;
  void operator()(std::uint8_t* px) const {
    const std::int32_t y = GrayLevelInt(px[0], px[1], px[2]);  // vectorizes better than doubles
    px[0] = static_cast<std::uint8_t>((255 * y + m0 * (255 - y)) >> 8);
    px[1] = static_cast<std::uint8_t>((255 * y + m1 * (255 - y)) >> 8);
    px[2] = static_cast<std::uint8_t>((255 * y + m2 * (255 - y)) >> 8);
  }
};

struct Negative {
  void operator()(std::uint8_t* px) const {
    px[0] = static_cast<std::uint8_t>(255 - px[0]);
    px[1] = static_cast<std::uint8_t>(255 - px[1]);
    px[2] = static_cast<std::uint8_t>(255 - px[2]);
  }
};

template <typename Op>
KORVANE_ALWAYS_INLINE void PixelLoop(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                     const Op& op) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = rows[y];
    for (std::size_t x = 0; x < width; ++x) op(p + 3 * x);
  }
}

// A pixel functor run over chunks of planes: the same arithmetic on the
// same bytes, only laid out so that it vectorizes well.
template <typename PixelOp>
struct OnPlanes {
  PixelOp op;
  KORVANE_ALWAYS_INLINE void operator()(Planes& q) const {
    for (std::size_t i = 0; i < kChunk; ++i) {
      std::uint8_t px[3] = {q.r[i], q.g[i], q.b[i]};
      op(px);
      q.r[i] = px[0];
      q.g[i] = px[1];
      q.b[i] = px[2];
    }
  }
};

template <typename PixelOp>
void RunOnPlanes(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, const PixelOp& op) {
  PlanarRows(rows, width, height, OnPlanes<PixelOp>{op});
}

Mono MonoFor(ColorRef mono) {
  return {static_cast<std::int32_t>(mono & 0xFF), static_cast<std::int32_t>((mono >> 8) & 0xFF),
          static_cast<std::int32_t>((mono >> 16) & 0xFF)};
}

// The toned modes' offsets, by mode.
Toned TonedFor(std::int32_t mode) {
  switch (mode) {
    case kColorBlueSepia: return {-24746394, 14784922, -11072963};
    case kColorSepia1: return {41964012, -5158994, -86570432};
    case kColorSepia2: return {83928024, -10317988, -173140864};
    default: return {125892036, -15476982, -259711296};  // sepia 3
  }
}

#ifdef KORVANE_VECTOR_X86
// The integer modes again, for the vector form: the same floors of the same
// weighted sums, computed by digits in 16-bit lanes over a chunk of planes.
namespace lanes {
using vec::Vec;

struct Channels {
  Vec r, g, b;
};

KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Channels Widened(Vec rg, Vec b) {
  return {vec::And(rg, vec::Set16(0xFF)), vec::Shr16<8>(rg), b};
}

// Luminance at 2^21 (kLumR, kLumG, kLumB), floored.
struct LumaWeights : digits::Weights<4> {
  KORVANE_VECTOR_TARGET LumaWeights() : Weights(kLumR, kLumG, kLumB) {}
};

template <int kGrayQuarters>
struct FadeKernel {
  LumaWeights luma;
  KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void Block(Vec& vr, Vec& vg, Vec& vb) const {
    using namespace digits;
    ForHalves(vr, vg, vb, [this](Vec rg, Vec b, Vec* out) KORVANE_VECTOR_TARGET {
      const Vec y = Floor<3>(DigitSums(luma, rg, b), static_cast<const Offset<4>*>(nullptr));
      const Channels c = Widened(rg, b);
      const auto f = [y](Vec v) KORVANE_VECTOR_TARGET {
        if (kGrayQuarters == 1) return Shr16<2>(Add16(y, Add16(v, Add16(v, v))));
        if (kGrayQuarters == 2) return Shr16<1>(Add16(y, v));
        if (kGrayQuarters == 3) return Shr16<2>(Add16(Add16(y, Add16(y, y)), v));
        return y;
      };
      out[0] = f(c.r);
      out[1] = f(c.g);
      out[2] = f(c.b);
    });
  }
};

// With a separate offset per channel, the luminance in 32-bit lanes and one
// shift per channel is fewer steps than carrying digits three times.
struct TonedKernel {
  digits::Weights32<7> luma{kLumR, kLumG, kLumB};
  Vec offR, offG, offB;
  KORVANE_VECTOR_TARGET explicit TonedKernel(const Toned& t)
      : offR(vec::Set32(t.offR)), offG(vec::Set32(t.offG)), offB(vec::Set32(t.offB)) {}
  KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void Block(Vec& vr, Vec& vg, Vec& vb) const {
    using namespace digits;
    ForHalves(vr, vg, vb, [this](Vec rg, Vec b, Vec* out) KORVANE_VECTOR_TARGET {
      const Sum32 l = WeightedSums32(luma, rg, b);
      const auto level = [&l](Vec offset) KORVANE_VECTOR_TARGET {
        return Pack16(Sar32<21>(Add32(l.first, offset)), Sar32<21>(Add32(l.second, offset)));
      };
      out[0] = level(offR);
      out[1] = level(offG);
      out[2] = level(offB);
    });
  }
};

struct NaturalSepiaKernel {
  digits::Weights<4> red{1648361, 3225419, 792723}, green{1463812, 2877292, 704643}, blue{1140850, 2239758, 549453};
  KORVANE_VECTOR_TARGET NaturalSepiaKernel() {}
  KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void Block(Vec& vr, Vec& vg, Vec& vb) const {
    using namespace digits;
    ForHalves(vr, vg, vb, [this](Vec rg, Vec b, Vec* out) KORVANE_VECTOR_TARGET {
      const Offset<4>* none = nullptr;
      out[0] = Floor<4>(DigitSums(red, rg, b), none);
      out[1] = Floor<4>(DigitSums(green, rg, b), none);
      out[2] = Floor<4>(DigitSums(blue, rg, b), none);
    });
  }
};

// The grey level of GrayLevelInt tinted.
struct MonoKernel {
  Vec keep[3], tint[3];  // 255 - m and 255 m per channel
  KORVANE_VECTOR_TARGET explicit MonoKernel(const Mono& m) {
    const std::int32_t tints[3] = {m.m0, m.m1, m.m2};
    for (int c = 0; c < 3; ++c) {
      keep[c] = vec::Set16(255 - tints[c]);
      tint[c] = vec::Set16(255 * tints[c]);
    }
  }
  KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void Block(Vec& vr, Vec& vg, Vec& vb) const {
    using namespace digits;
    ForHalves(vr, vg, vb, [this](Vec rg, Vec b, Vec* out) KORVANE_VECTOR_TARGET {
      const Vec y = GrayLevels16(rg, b);
      // 255 y + m (255 - y) = y (255 - m) + 255 m, at most 255 x 255.
      for (int c = 0; c < 3; ++c) out[c] = Shr16<8>(Add16(MulLow16(y, keep[c]), tint[c]));
    });
  }
};

// A kernel's blocks over a chunk of planes.
template <typename Kernel>
struct Chunked : Kernel {
  using Kernel::Kernel;
  KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void operator()(Planes& q) const {
    digits::OverPlanes<kChunk>(q.r, q.g, q.b, static_cast<const Kernel&>(*this));
  }
};

template <typename Kernel, typename... Args>
KORVANE_VECTOR_TARGET void RunKernel(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                     const Args&... args) {
  const Chunked<Kernel> kernel(args...);
  PlanarRowsVector(rows, width, height, kernel);
}
}  // namespace lanes
#endif

// Plain: each mode's pixel functor on chunks of planes (the negative on the
// pixels as they lie), vectorized by the compiler for the baseline set.
void ColorModeRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, std::int32_t mode,
                        ColorRef monoColor) {
  switch (mode) {
    case kColorFade1: return RunOnPlanes(rows, width, height, Fade<1>{});
    case kColorFade2: return RunOnPlanes(rows, width, height, Fade<2>{});
    case kColorFade3: return RunOnPlanes(rows, width, height, Fade<3>{});
    case kColorFade4: return RunOnPlanes(rows, width, height, Fade<4>{});
    case kColorNaturalSepia: return RunOnPlanes(rows, width, height, NaturalSepia{});
    case kColorBlueSepia:
    case kColorSepia1:
    case kColorSepia2:
    case kColorSepia3: return RunOnPlanes(rows, width, height, TonedFor(mode));
    case kColorMono: return RunOnPlanes(rows, width, height, MonoFor(monoColor));
    case kColorNegative: return PixelLoop(rows, width, height, Negative{});
    default: return;  // original, greyscale (decoded grey) and unknown values
  }
}

#ifdef KORVANE_VECTOR_X86
// Vector: the hand-written kernels on chunks of planes; the negative is the
// plain pixel loop compiled for AVX2.
KORVANE_VECTOR_TARGET void ColorModeRowsVector(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                               std::int32_t mode, ColorRef monoColor) {
  using namespace lanes;
  switch (mode) {
    case kColorFade1: return RunKernel<FadeKernel<1>>(rows, width, height);
    case kColorFade2: return RunKernel<FadeKernel<2>>(rows, width, height);
    case kColorFade3: return RunKernel<FadeKernel<3>>(rows, width, height);
    case kColorFade4: return RunKernel<FadeKernel<4>>(rows, width, height);
    case kColorNaturalSepia: return RunKernel<NaturalSepiaKernel>(rows, width, height);
    case kColorBlueSepia:
    case kColorSepia1:
    case kColorSepia2:
    case kColorSepia3: return RunKernel<TonedKernel>(rows, width, height, TonedFor(mode));
    case kColorMono: return RunKernel<MonoKernel>(rows, width, height, MonoFor(monoColor));
    case kColorNegative: return PixelLoop(rows, width, height, Negative{});
    default: return;
  }
}
#endif

simd::Kernel<decltype(ColorModeRowsPlain)> ColorModeRows(
    __FILE__,
    {"colour modes: fades, sepias, mono, negative",
     "pixel functors on chunks of planes, vectorized by the compiler; the negative a pixel loop",
     "hand-written: byte shuffles split and join the planes, exact weighted sums by 6-bit digits in 16-bit "
     "lanes; the negative the same pixel loop, compiled for AVX2"},
    ColorModeRowsPlain, KORVANE_VECTOR_FORM(ColorModeRowsVector));

}  // namespace

void ApplyColorMode(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                    std::int32_t mode, ColorRef monoColor) {
  if (width == 0 || height == 0) return;
  switch (mode) {
    case kColorVivid1: return ApplySaturationBoost(rows, width, height, 1);
    case kColorVivid2: return ApplySaturationBoost(rows, width, height, 2);
    case kColorVivid3: return ApplySaturationBoost(rows, width, height, 3);
    case kColorVivid4: return ApplySaturationBoost(rows, width, height, 4);
    default: return ColorModeRows(rows, width, height, mode, monoColor);
  }
}

}  // namespace korvane
