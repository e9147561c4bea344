#include "effects/contrast_map.h"

#include "effects/simd/ieee_double.h"
#include "effects/simd/kernels.h"
#include "effects/simd/row_prefetch.h"
#include "effects/simd/vector.h"

namespace korvane {
namespace {

bool IsIdentity(const std::uint8_t* map) {
  for (int v = 0; v < 256; ++v)
    if (map[v] != v) return false;
  return true;
}

int FixedPointValue(int v, const FixedPointMap& f) {
  const int x = static_cast<int>((std::uint32_t(v) * 256 * f.multiplier) >> 16);
  const int r = (x > f.offset ? x - f.offset : 0) >> f.shift;
  return r > 255 ? 255 : r;
}

#ifdef KORVANE_VECTOR_X86
// The table is non-decreasing: sixteenths before `first` are all 0 and
// those from `fullFrom` on all 255 (a comparison gives them).
struct TableParts {
  int first = 0;
  int fullFrom = 16;
};

TableParts PartsOf(const std::uint8_t* map) {
  TableParts t;
  while (t.first < 16 && map[16 * t.first + 15] == 0) ++t.first;
  while (t.fullFrom > t.first && map[16 * (t.fullFrom - 1)] == 255) --t.fullFrom;
  return t;
}

// Bytes by the fixed-point form: the bytes widened to v x 256 in 16-bit
// lanes, the high half of the product, a saturating subtraction (clamps at
// 0), a shift, and a saturating pack (clamps at 255). Unpacking and packing
// both work within 128-bit halves, so the bytes come back in their order.
template <typename V>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE V FixedPointBytes(V v, V zero, V mul, V off, vec::Vec128 shift) {
  using namespace vec;
  const V lo = Shr16(SubClamped16(MulHigh16(InterleaveLow8(zero, v), mul), off), shift);
  const V hi = Shr16(SubClamped16(MulHigh16(InterleaveHigh8(zero, v), mul), off), shift);
  return PackBytes(lo, hi);
}

KORVANE_VECTOR_TARGET void MapRowsFixedPoint(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                                             const std::uint8_t* map, FixedPointMap f) {
  using namespace vec;
  const Vec128 mul = Set16<128>(f.multiplier), off = Set16<128>(f.offset);
  const Vec mul2 = Set16(f.multiplier), off2 = Set16(f.offset);
  const Vec128 count = ShiftCount(f.shift), zero = Zero<128>();
  const Vec zero2 = Zero();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = rows[y];
    const std::uint8_t* next = rows[y + 1 < height ? y + 1 : y];
    std::size_t i = 0;
    for (; i + 32 <= rowBytes; i += 32) {
      // Each row is its own few pages: the bytes ahead, into the next row
      // at its end, are asked for here (see row_prefetch.h).
      if (i % 64 == 0) PrefetchLines(AheadInRows(p, next, rowBytes, i), 1);
      StoreUnaligned(p + i, FixedPointBytes(LoadUnaligned(p + i), zero2, mul2, off2, count));
    }
    for (; i + 16 <= rowBytes; i += 16) {
      if (i % 64 == 0) PrefetchLines(AheadInRows(p, next, rowBytes, i), 1);
      StoreUnaligned(p + i, FixedPointBytes(LoadUnaligned<128>(p + i), zero, mul, off, count));
    }
    for (; i < rowBytes; ++i) p[i] = map[p[i]];
  }
}

// The 256-byte table as 16 byte shuffles: for the k-th sixteenth, bytes
// v - 16k in 0..15 become 0x70..0x7F after a saturating add (a shuffle uses
// their low four bits), every other byte 0x80 or more (a shuffle gives 0).
KORVANE_VECTOR_TARGET void MapRowsShuffles(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                                           const std::uint8_t* map) {
  using namespace vec;
  const TableParts t = PartsOf(map);
  Vec128 part[16];
  for (int k = 0; k < 16; ++k) part[k] = LoadUnaligned<128>(map + 16 * k);
  const Vec128 bias = Set8<128>(0x70);
  const Vec128 top = Set8<128>(t.fullFrom == 16 ? 255 : 16 * t.fullFrom);
  const bool anyFull = t.fullFrom < 16;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = rows[y];
    const std::uint8_t* next = rows[y + 1 < height ? y + 1 : y];
    std::size_t i = 0;
    for (; i + 16 <= rowBytes; i += 16) {
      if (i % 64 == 0) PrefetchLines(AheadInRows(p, next, rowBytes, i), 1);
      const Vec128 v = LoadUnaligned<128>(p + i);
      Vec128 out = anyFull ? Equal8(Max8(v, top), v) : Zero<128>();
      for (int k = t.first; k < t.fullFrom; ++k) {
        const Vec128 idx = AddClamped8(Sub8(v, Set8<128>(16 * k)), bias);
        out = Or(out, ShuffleBytes(part[k], idx));
      }
      StoreUnaligned(p + i, out);
    }
    for (; i < rowBytes; ++i) p[i] = map[p[i]];
  }
}
#endif

}  // namespace

FixedPointMap FixedPointMapOf(const std::uint8_t* map, double scale) {
  FixedPointMap best;
  if (!(scale > 0)) return best;
  // For each shift, multipliers near 2^(shift + 8) / scale; for each of
  // those, every entry bounds the offset from both sides, and any offset in
  // the remaining interval is exact.
  for (int shift = 8; shift >= 1; --shift) {
    const double centre = (1.0 / scale) * static_cast<double>(1 << (shift + 8));
    if (centre > 65535) continue;
    for (int step = 0; step <= 512; ++step) {
      const std::int32_t candidate = static_cast<std::int32_t>(centre) + ((step & 1) ? -(step + 1) / 2 : step / 2);
      if (candidate < 1 || candidate > 65535) continue;
      std::int32_t lowest = 0, highest = 65535;
      for (int v = 0; v < 256 && lowest <= highest; ++v) {
        // As FixedPointValue: the product needs all 32 bits, unsigned.
        const auto x = static_cast<std::int32_t>((std::uint32_t(v) * 256 * std::uint32_t(candidate)) >> 16);
        const std::int32_t m = map[v];
        if (m == 0) {
          lowest = x - (1 << shift) + 1 > lowest ? x - (1 << shift) + 1 : lowest;
        } else if (m < 255) {
          const std::int32_t a = x - ((m + 1) << shift) + 1, b = x - (m << shift);
          lowest = a > lowest ? a : lowest;
          highest = b < highest ? b : highest;
        } else {
          const std::int32_t b = x - (255 << shift);
          highest = b < highest ? b : highest;
        }
      }
      if (lowest > highest) continue;
      FixedPointMap f;
      f.multiplier = static_cast<std::uint16_t>(candidate);
      f.offset = static_cast<std::uint16_t>(lowest);
      f.shift = shift;
      bool same = true;  // the bounds say so; the table has the last word
      for (int v = 0; v < 256 && same; ++v) same = FixedPointValue(v, f) == map[v];
      if (!same) continue;
      f.exact = true;
      return f;
    }
  }
  return best;
}

namespace {

void MapContrastRowsPlain(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                          const std::uint8_t* map, double) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = rows[y];
    for (std::size_t i = 0; i < rowBytes; ++i) p[i] = map[p[i]];
  }
}

#ifdef KORVANE_VECTOR_X86
// By arithmetic where a fixed-point form gives every entry, else by shuffles.
KORVANE_VECTOR_TARGET void MapContrastRowsVector(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                                                 const std::uint8_t* map, double scale) {
  const FixedPointMap f = FixedPointMapOf(map, scale);
  if (f.exact) return MapRowsFixedPoint(rows, height, rowBytes, map, f);
  MapRowsShuffles(rows, height, rowBytes, map);
}
#endif

simd::Kernel<decltype(MapContrastRowsPlain)> MapContrastRows(
    __FILE__,
    {"contrast map", "256-entry table",
     "hand-written: 16-bit fixed point where exact, else the table by byte shuffles"},
    MapContrastRowsPlain, KORVANE_VECTOR_FORM(MapContrastRowsVector));

}  // namespace

void MapContrastBytes(std::uint8_t* const* rows, std::uint32_t height, std::size_t rowBytes,
                      const std::uint8_t* map, double scale) {
  if (IsIdentity(map)) return;  // a picture that already spans 0..255
  MapContrastRows(rows, height, rowBytes, map, scale);
}

}  // namespace korvane
