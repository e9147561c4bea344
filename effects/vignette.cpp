#include "effects/vignette.h"

#include <cmath>
#include <cstring>
#include <new>

#include "effects/simd/ieee_double.h"
#include "effects/simd/kernels.h"
#include "effects/simd/row_prefetch.h"
#include "effects/simd/vector.h"

namespace korvane {
namespace {

struct Geometry {
  std::int32_t offset;  // lines of pure colour outside the fade (negative: beyond the edge)
  std::int32_t band;    // lines of fade
};

Geometry GeometryFor(std::int32_t shape, std::int32_t thickness, std::int32_t m) {
  if (thickness < kThicknessThin || thickness > kThicknessThick) thickness = kThicknessThin;
  if (shape == kShapeFrame) {
    if (thickness == kThicknessThin) return {0, m >> 3};
    if (thickness == kThicknessMedium) return {m >> 5, m >> 3};
    return {m >> 4, (m >> 3) + (m >> 4)};
  }
  if (shape == kShapeOuterEllipse) {
    if (thickness == kThicknessThin) return {-(m >> 2), m >> 1};
    if (thickness == kThicknessMedium) return {-(m >> 3), m >> 1};
    return {-(m >> 4), m >> 1};
  }
  if (thickness == kThicknessThin) return {0, m >> 3};
  if (thickness == kThicknessMedium) return {0, (m >> 4) + (m >> 3)};
  return {0, m >> 2};
}

// ramp[i] = 255 sin(i (pi/2) / L), i = 0..L: 0 at the band's outer line.
std::unique_ptr<std::uint8_t[]> MakeRamp(std::int32_t band) {
  std::unique_ptr<std::uint8_t[]> ramp(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(band) + 1]);
  if (!ramp) return ramp;
  for (std::int32_t i = 0; i <= band; ++i) {
    const double angle = i * 1.5707963267948966 / band;
    ramp[i] = static_cast<std::uint8_t>(255 * std::sin(angle));
  }
  return ramp;
}

// floor(sqrt(n)), exactly.
std::int64_t IntegerSqrt(std::int64_t n) {
  std::int64_t r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

void BuildFrame(std::uint8_t* const* m, std::int32_t w, std::int32_t h, Geometry g,
                const std::uint8_t* ramp) {
  const std::int32_t o = g.offset, L = g.band, s = o + L;
  for (std::int32_t r = s; r <= h - s - 1; ++r) std::memset(m[r] + s, 255, static_cast<std::size_t>(w - 2 * s));
  for (std::int32_t d = o; d < s; ++d) {
    const std::uint8_t v = ramp[d - o];
    if (w - 2 * s > 0) {
      std::memset(m[d] + s, v, static_cast<std::size_t>(w - 2 * s));
      std::memset(m[h - 1 - d] + s, v, static_cast<std::size_t>(w - 2 * s));
    }
  }
  for (std::int32_t r = s; r <= h - s - 1; ++r) {
    for (std::int32_t d = o; d < s; ++d) {
      m[r][d] = ramp[d - o];
      m[r][w - 1 - d] = ramp[d - o];
    }
  }
  // Corners: quarter circles around the inner corner points, by integer
  // square roots of the squared distance.
  for (std::int32_t dr = o; dr < s; ++dr) {
    const std::int64_t ry = s - 1 - dr;
    for (std::int32_t dc = o; dc < s; ++dc) {
      const std::int64_t rx = s - 1 - dc;
      std::int64_t k = IntegerSqrt(rx * rx + ry * ry);
      if (k > L - 1) k = L - 1;
      const std::uint8_t v = ramp[L - 1 - k];
      m[dr][dc] = v;
      m[dr][w - 1 - dc] = v;
      m[h - 1 - dr][dc] = v;
      m[h - 1 - dr][w - 1 - dc] = v;
    }
  }
}

// The ellipses, drawn along "lines": rows when the picture is at least as
// wide as high, columns otherwise (the mask is then the transpose of the
// wide case). Every span an ellipse writes in a line is centred the same
// way, so what the earlier ellipses covered in a line is always one span
// [covered, length - 1 - covered]; a ring fills exactly its span minus that.
template <bool kColumns>
class EllipseBuilder {
 public:
  EllipseBuilder(std::uint8_t* const* m, std::int32_t length, std::int32_t lines, std::int32_t* covered)
      : m_(m), length_(length), lines_(lines), covered_(covered) {
    for (std::int32_t i = 0; i < lines; ++i) covered_[i] = length;  // nothing yet
  }

  void Draw(std::int64_t semiAlong, std::int64_t semiAcross, std::uint8_t v) {
    const std::int32_t c = length_ / 2, cl = lines_ / 2;
    const double along2 = static_cast<double>(semiAlong * semiAlong);
    const double across2 = static_cast<double>(semiAcross * semiAcross);
    for (std::int64_t y = 0; y <= cl && y < semiAcross; ++y) {
      const double reach = std::sqrt((1 - static_cast<double>(y * y) / across2) * along2);
      std::int64_t e = static_cast<std::int64_t>(reach);
      if (e > c) e = c;
      const std::int32_t lo = c - static_cast<std::int32_t>(e);
      Fill(cl - static_cast<std::int32_t>(y), lo, v);
      Fill(lines_ - cl + static_cast<std::int32_t>(y) - 1, lo, v);
    }
  }

 private:
  void Fill(std::int32_t line, std::int32_t lo, std::uint8_t v) {
    const std::int32_t old = covered_[line];
    if (lo >= old) return;
    // A ring of value 0 leaves the mask as it was, and later rings may
    // still write there.
    if (v == 0) return;
    const std::int32_t half = (length_ + 1) / 2;
    const std::int32_t leftEnd = old < half ? old : half;  // exclusive
    for (std::int32_t x = lo; x < leftEnd; ++x) Set(line, x, v);
    for (std::int32_t x = length_ - leftEnd; x <= length_ - 1 - lo; ++x) Set(line, x, v);
    covered_[line] = lo;
  }

  void Set(std::int32_t line, std::int32_t pos, std::uint8_t v) {
    if (kColumns) {
      m_[pos][line] = v;
    } else {
      m_[line][pos] = v;
    }
  }

  std::uint8_t* const* m_;
  std::int32_t length_, lines_;
  std::int32_t* covered_;
};

template <bool kColumns>
bool BuildEllipse(std::uint8_t* const* m, std::int32_t length, std::int32_t lines, Geometry g,
                  const std::uint8_t* ramp) {
  std::unique_ptr<std::int32_t[]> covered(new (std::nothrow) std::int32_t[static_cast<std::size_t>(lines)]);
  if (!covered) return false;
  EllipseBuilder<kColumns> e(m, length, lines, covered.get());
  const std::int64_t a = length / 2 - g.band - g.offset;
  const std::int64_t b = lines / 2 - g.band - g.offset;
  e.Draw(a, b, 255);
  for (std::int32_t j = 1; j <= g.band - 1; ++j) e.Draw(a + j, b + j, ramp[g.band - 1 - j]);
  return true;
}

void FindKeepRuns(VignetteMask& mask) {
  const std::uint32_t w = static_cast<std::uint32_t>(mask.width);
  for (std::int32_t y = 0; y < mask.height; ++y) {
    const std::uint8_t* r = mask.rows.rows()[y];
    std::uint32_t best = 0, bestEnd = 0;
    for (std::uint32_t x = 0; x < w;) {
      if (r[x] != 255) {
        ++x;
        continue;
      }
      std::uint32_t end = x;
      while (end < w && r[end] == 255) ++end;
      if (end - x > bestEnd - best) {
        best = x;
        bestEnd = end;
      }
      x = end;
    }
    mask.keepBegin[y] = best;
    mask.keepEnd[y] = bestEnd;
  }
}

// One byte of the blend: 255 keeps it, 0 takes the colour, others mix.
// At most 255 x 255: 16-bit arithmetic is exact.
KORVANE_ALWAYS_INLINE std::uint8_t BlendByte(std::uint8_t p, std::uint8_t k, std::uint8_t c) {
  const auto mixed = static_cast<std::uint16_t>(static_cast<std::uint16_t>((255 - k) * c) +
                                                static_cast<std::uint16_t>(p * k));
  const auto m = static_cast<std::uint8_t>(mixed >> 8);
  return k == 255 ? p : (k == 0 ? c : m);
}

// Blends bytes [from, to) of a row. For colour pictures the plain form first
// spreads the mask bytes to one per channel, so that the blend itself runs
// over plain byte arrays (which the compiler turns into vector code).
struct BlendScratch {
  std::unique_ptr<std::uint8_t[]> weights;  // the mask, one byte per channel
  std::unique_ptr<std::uint8_t[]> colors;   // the colour, repeated along the row
};

// Mask bytes [from, to) of a row, each written three times from w[3 (x - base)].
KORVANE_ALWAYS_INLINE void SpreadWeights(const std::uint8_t* h, std::uint32_t from, std::uint32_t to,
                                         std::uint8_t* w, std::uint32_t base) {
  for (std::uint32_t x = from; x < to; ++x) {
    const std::size_t j = std::size_t{x - base} * 3;
    w[j] = w[j + 1] = w[j + 2] = h[x];
  }
}

KORVANE_ALWAYS_INLINE void BlendBytes(std::uint8_t* p, const std::uint8_t* w, const std::uint8_t* c,
                                      std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) p[j] = BlendByte(p[j], w[j], c[j]);
}

template <int kStep>
KORVANE_ALWAYS_INLINE void BlendSpan(std::uint8_t* px, const std::uint8_t* h, std::uint32_t from, std::uint32_t to,
                                     const std::uint32_t* color, BlendScratch& s) {
  if (from >= to) return;
  if (kStep == 1) {
    const auto c = static_cast<std::uint8_t>(color[0]);
    for (std::uint32_t x = from; x < to; ++x) px[x] = BlendByte(px[x], h[x], c);
    return;
  }
  SpreadWeights(h, from, to, s.weights.get(), from);
  BlendBytes(px + std::size_t{from} * 3, s.weights.get(), s.colors.get(), std::size_t{to - from} * 3);
}

// Every row outside its kept run, by BlendSpan.
template <int kStep>
KORVANE_ALWAYS_INLINE void BlendSpans(std::uint8_t* const* rows, const VignetteMask& mask,
                                      const std::uint32_t* color, BlendScratch& s) {
  const std::uint32_t w = static_cast<std::uint32_t>(mask.width);
  for (std::int32_t y = 0; y < mask.height; ++y) {
    const std::uint8_t* h = mask.rows.rows()[y];
    BlendSpan<kStep>(rows[y], h, 0, mask.keepBegin[y], color, s);
    BlendSpan<kStep>(rows[y], h, mask.keepEnd[y], w, color, s);
  }
}

#ifdef KORVANE_VECTOR_X86
// The row after the one being blended (the same row for the last), whose
// first bytes are asked for from memory while this one ends.
struct NextRow {
  const std::uint8_t* px;
  const std::uint8_t* mask;
  std::uint32_t width;
};

// Colour pictures, sixteen pixels at a time in registers. With p' = p - 128
// and c' = c - 128 as signed bytes, one multiply-add of the byte pairs
// (h, 255 - h) and (p', c') gives h p + (255 - h) c - 32640 exactly (it lies
// in -32640 ... 32385, so nothing saturates). Blocks of sixteen mask bytes
// that are all 255 are skipped and those all 0 take the colour.
struct PairShuffles {
  // For each 8 picture bytes of a 48-byte block, the (h, 255 - h) pair of
  // each byte's pixel, from the pairs of mask bytes 0..7 or 8..15.
  alignas(16) std::uint8_t pick[6][16];
  PairShuffles() {
    for (int u = 0; u < 6; ++u)
      for (int j = 0; j < 8; ++j) {
        const int q = (8 * u + j) / 3 - (u < 3 ? 0 : 8);
        pick[u][2 * j] = static_cast<std::uint8_t>(2 * q);
        pick[u][2 * j + 1] = static_cast<std::uint8_t>(2 * q + 1);
      }
  }
};

// Sixteen picture bytes (one register's worth of a 48-byte block, part t)
// blended by the mask register m's (h, 255 - h) pairs: `pairs` are those
// pairs, `pick` the two shuffles that give each byte its pixel's pair.
template <typename V>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE V BlendedBytes(V v, const V (&pairs)[2], const V* pick, int t, V flip,
                                                           V colSigned, V bias) {
  using namespace vec;
  const V vs = Xor(v, flip);
  const V wlo = ShuffleBytes(pairs[(2 * t) / 3], pick[2 * t]);
  const V whi = ShuffleBytes(pairs[(2 * t + 1) / 3], pick[2 * t + 1]);
  const V lo = Add16(MulAddBytes(wlo, InterleaveLow8(vs, colSigned)), bias);
  const V hi = Add16(MulAddBytes(whi, InterleaveHigh8(vs, colSigned)), bias);
  return PackBytes(Shr16<8>(lo), Shr16<8>(hi));
}

// Where the mask byte of a picture byte (spread by the shuffle `spread`)
// is 255 the picture's byte stays, where it is 0 the colour's byte is taken
// exactly.
template <typename V>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE V KeepOrTake(V out, V v, V m, V spread, V col, V ones, V zero) {
  using namespace vec;
  const V k = ShuffleBytes(m, spread);
  out = Blend(out, v, Equal8(k, ones));
  return Blend(out, col, Equal8(k, zero));
}

KORVANE_VECTOR_TARGET void BlendRgbSpanVector(std::uint8_t* px, const std::uint8_t* h, std::uint32_t from,
                                              std::uint32_t to, const std::uint32_t* color, const NextRow& next) {
  using namespace vec;
  static const PairShuffles shuffles;
  alignas(16) std::uint8_t pattern[48];
  for (int j = 0; j < 48; ++j) pattern[j] = static_cast<std::uint8_t>(color[j % 3]);
  const Vec128 flip = Set8<128>(0x80), ones = Set8<128>(-1);
  const Vec128 zero = Zero<128>(), bias = Set16<128>(32640);
  const Vec128 spread[3] = {SetBytes(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                            SetBytes(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                            SetBytes(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
  Vec128 col[3], colSigned[3], pick[6];
  for (int t = 0; t < 3; ++t) {
    col[t] = Load<128>(pattern + 16 * t);
    colSigned[t] = Xor(col[t], flip);
  }
  for (int u = 0; u < 6; ++u) pick[u] = Load<128>(shuffles.pick[u]);
  std::uint32_t x = from;
  // The same steps on two blocks of sixteen pixels at once, one in each
  // half of the 256-bit registers (the shuffles work within halves).
  {
    const Vec flip2 = BothHalves(flip), ones2 = BothHalves(ones);
    const Vec zero2 = Zero(), bias2 = BothHalves(bias);
    Vec col2[3], colSigned2[3], spread2[3], pick2[6];
    for (int t = 0; t < 3; ++t) {
      col2[t] = BothHalves(col[t]);
      colSigned2[t] = BothHalves(colSigned[t]);
      spread2[t] = BothHalves(spread[t]);
    }
    for (int u = 0; u < 6; ++u) pick2[u] = BothHalves(pick[u]);
    for (; x + 32 <= to; x += 32) {
      const Vec m = LoadUnaligned(h + x);
      std::uint8_t* p = px + std::size_t{x} * 3;
      // The picture and mask bytes ahead, into the next row at this one's
      // end (see row_prefetch.h).
      PrefetchLines(AheadInRows(px, next.px, 3 * std::size_t{next.width}, 3 * std::size_t{x}), 2);
      if (x % 64 == 0) PrefetchLines(AheadInRows(h, next.mask, next.width, x, kPrefetchAhead / 3), 1);
      const auto keep = static_cast<std::uint32_t>(TopBits8(Equal8(m, ones2)));
      const auto take = static_cast<std::uint32_t>(TopBits8(Equal8(m, zero2)));
      if (keep == 0xFFFFFFFFu) continue;
      const Vec inv = Xor(m, ones2);
      const Vec pairs[2] = {InterleaveLow8(m, inv), InterleaveHigh8(m, inv)};
      for (int t = 0; t < 3; ++t) {
        std::uint8_t* a = p + 16 * t;
        std::uint8_t* b = a + 48;
        Vec out;
        if (take == 0xFFFFFFFFu) {
          out = col2[t];
        } else {
          const Vec v = LoadHalves(a, b);
          out = BlendedBytes(v, pairs, pick2, t, flip2, colSigned2[t], bias2);
          if (keep | take) out = KeepOrTake(out, v, m, spread2[t], col2[t], ones2, zero2);
        }
        StoreHalves(a, b, out);
      }
    }
  }
  for (; x + 16 <= to; x += 16) {
    const Vec128 m = LoadUnaligned<128>(h + x);
    std::uint8_t* p = px + std::size_t{x} * 3;
    PrefetchLines(AheadInRows(px, next.px, 3 * std::size_t{next.width}, 3 * std::size_t{x}), 1);
    if (x % 64 == 0) PrefetchLines(AheadInRows(h, next.mask, next.width, x, kPrefetchAhead / 3), 1);
    const int keep = TopBits8(Equal8(m, ones));
    const int take = TopBits8(Equal8(m, zero));
    if (keep == 0xFFFF) continue;
    if (take == 0xFFFF) {
      for (int t = 0; t < 3; ++t) StoreUnaligned(p + 16 * t, col[t]);
      continue;
    }
    const Vec128 inv = Xor(m, ones);
    const Vec128 pairs[2] = {InterleaveLow8(m, inv), InterleaveHigh8(m, inv)};
    for (int t = 0; t < 3; ++t) {
      std::uint8_t* at = p + 16 * t;
      const Vec128 v = LoadUnaligned<128>(at);
      Vec128 out = BlendedBytes(v, pairs, pick, t, flip, colSigned[t], bias);
      if (keep | take) out = KeepOrTake(out, v, m, spread[t], col[t], ones, zero);
      StoreUnaligned(at, out);
    }
  }
  for (; x < to; ++x)
    for (int c = 0; c < 3; ++c) {
      std::uint8_t& b = px[std::size_t{x} * 3 + c];
      b = BlendByte(b, h[x], static_cast<std::uint8_t>(color[c]));
    }
}
#endif

// Grey pictures: the plain span loop, compiled for the baseline set or for AVX2.
void BlendGrayRowsPlain(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                        BlendScratch& s) {
  BlendSpans<1>(rows, mask, color, s);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void BlendGrayRowsVector(std::uint8_t* const* rows, const VignetteMask& mask,
                                               const std::uint32_t* color, BlendScratch& s) {
  BlendSpans<1>(rows, mask, color, s);
}
#endif

// Colour pictures: spread weights and a byte loop, or the registers above.
void BlendRgbRowsPlain(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color,
                       BlendScratch& s) {
  BlendSpans<3>(rows, mask, color, s);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void BlendRgbRowsVector(std::uint8_t* const* rows, const VignetteMask& mask,
                                              const std::uint32_t* color, BlendScratch&) {
  const std::uint32_t w = static_cast<std::uint32_t>(mask.width);
  for (std::int32_t y = 0; y < mask.height; ++y) {
    const std::uint8_t* h = mask.rows.rows()[y];
    const std::int32_t after = y + 1 < mask.height ? y + 1 : y;
    const NextRow next = {rows[after], mask.rows.rows()[after], w};
    BlendRgbSpanVector(rows[y], h, 0, mask.keepBegin[y], color, next);
    BlendRgbSpanVector(rows[y], h, mask.keepEnd[y], w, color, next);
  }
}
#endif

simd::Kernel<decltype(BlendGrayRowsPlain)> BlendGrayRows(
    __FILE__, {"vignette blend, grey", "byte loop", "same source, compiled for AVX2"}, BlendGrayRowsPlain,
    KORVANE_VECTOR_FORM(BlendGrayRowsVector));

simd::Kernel<decltype(BlendRgbRowsPlain)> BlendRgbRows(
    __FILE__,
    {"vignette blend, colour", "weights spread per channel, byte loop",
     "hand-written: one multiply-add of byte pairs per byte"},
    BlendRgbRowsPlain, KORVANE_VECTOR_FORM(BlendRgbRowsVector));

// The scratch rows the plain colour blend needs are made here, for both
// forms: without memory for them the picture is left as it is (false).
template <int kStep>
bool BlendPicture(std::uint8_t* const* rows, const VignetteMask& mask, const std::uint32_t* color) {
  const std::uint32_t w = static_cast<std::uint32_t>(mask.width);
  BlendScratch s;
  if (kStep == 1) {
    BlendGrayRows(rows, mask, color, s);
    return true;
  }
  s.weights.reset(new (std::nothrow) std::uint8_t[std::size_t{w} * 3]);
  s.colors.reset(new (std::nothrow) std::uint8_t[std::size_t{w} * 3]);
  if (!s.weights || !s.colors) return false;
  for (std::size_t j = 0; j < std::size_t{w} * 3; ++j) s.colors[j] = static_cast<std::uint8_t>(color[j % 3]);
  BlendRgbRows(rows, mask, color, s);
  return true;
}

std::uint8_t VignetteGray(ColorRef color) {
  const double g = (color & 0xFF) * 0.298912 + ((color >> 8) & 0xFF) * 0.586611 +
                   ((color >> 16) & 0xFF) * 0.114478;
  const auto t = static_cast<std::uint32_t>(g);
  return static_cast<std::uint8_t>(t > 255 ? 255 : t);
}

}  // namespace

void VignetteMask::Free() {
  rows.Free();
  keepBegin.reset();
  keepEnd.reset();
  width = height = 0;
  shape = thickness = -1;
}

bool BuildVignetteMask(VignetteMask& mask, std::uint32_t width, std::uint32_t height,
                       std::int32_t shape, std::int32_t thickness) {
  mask.Free();
  if (shape < kShapeFrame || shape > kShapeInnerEllipse) return false;
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  const Geometry g = GeometryFor(shape, thickness, w < h ? w : h);
  std::unique_ptr<std::uint8_t[]> ramp = MakeRamp(g.band);
  mask.keepBegin.reset(new (std::nothrow) std::uint32_t[height]);
  mask.keepEnd.reset(new (std::nothrow) std::uint32_t[height]);
  if (!ramp || !mask.keepBegin || !mask.keepEnd ||
      mask.rows.Allocate(width, height, 1) != RowAllocation::kAllocated) {
    mask.Free();
    return false;
  }
  std::uint8_t* const* m = mask.rows.rows();
  for (std::uint32_t y = 0; y < height; ++y) std::memset(m[y], 0, width);

  bool built = true;
  if (shape == kShapeFrame) {
    BuildFrame(m, w, h, g, ramp.get());
  } else if (w >= h) {
    built = BuildEllipse<false>(m, w, h, g, ramp.get());
  } else {
    built = BuildEllipse<true>(m, h, w, g, ramp.get());
  }
  if (!built) {
    mask.Free();
    return false;
  }
  mask.width = w;
  mask.height = h;
  mask.shape = shape;
  mask.thickness = thickness;
  FindKeepRuns(mask);
  return true;
}

bool ApplyVignette(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                   bool singleChannel, ColorRef color, std::int32_t shape, std::int32_t thickness,
                   VignetteMask& mask) {
  if (shape < kShapeFrame || shape > kShapeInnerEllipse || width == 0 || height == 0) return true;
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;  // no mask of that size is had
  if (!mask.Matches(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), shape, thickness)) {
    ++mask.builds;
    if (!BuildVignetteMask(mask, width, height, shape, thickness)) return false;
  }
  if (singleChannel) {
    const std::uint32_t gray[1] = {VignetteGray(color)};
    return BlendPicture<1>(rows, mask, gray);
  }
  const std::uint32_t rgb[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  return BlendPicture<3>(rows, mask, rgb);
}

bool ApplyVignette(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                   bool singleChannel, ColorRef color, std::int32_t shape, std::int32_t thickness) {
  VignetteMask mask;
  return ApplyVignette(rows, width, height, singleChannel, color, shape, thickness, mask);
}

}  // namespace korvane
