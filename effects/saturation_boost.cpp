#include "effects/saturation_boost.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "effects/simd/ieee_double.h"
#include "effects/simd/kernels.h"
#include "effects/simd/vector.h"

namespace korvane {
namespace {

struct BoostedPixel {
  std::uint8_t r, g, b;
};

BoostedPixel Boost(std::uint8_t R, std::uint8_t G, std::uint8_t B, double u) {
  const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
  double mx = r, mn = r;
  if (g > mx) mx = g;
  if (b > mx) mx = b;
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  const double d = mx - mn;
  double h;
  if (mx == r) {
    h = (g - b) / d;
  } else if (mx == g) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  if (h < 0) h += 6;
  const double s = d / mx;
  double s2 = s * u + s;
  if (s2 > 1.0) s2 = 1.0;
  const double v = mx;
  int i = static_cast<int>(h);  // h >= 0: truncation is the floor
  if (i > 5) i = 5;
  const double f = h - i;
  const auto out = [](double x) { return static_cast<std::uint8_t>(x * 255); };
  const std::uint8_t vo = out(v);
  const std::uint8_t p = out((1 - s2) * v);
  switch (i) {
    case 0: return {vo, out((1 - (1 - f) * s2) * v), p};
    case 1: return {out((1 - f * s2) * v), vo, p};
    case 2: return {p, vo, out((1 - (1 - f) * s2) * v)};
    case 3: return {p, out((1 - f * s2) * v), vo};
    case 4: return {out((1 - (1 - f) * s2) * v), p, vo};
    default: return {vo, p, out((1 - f * s2) * v)};
  }
}

// The same steps, rearranged for speed with the same doubles: everything
// that depends on the largest and smallest byte alone (V, S', p) comes from
// tables, and the pixel's case (which channel is largest) and sector pick
// operands and outputs by index instead of by branches.
struct BoostTables {
  double level[256];                // v / 255
  std::uint8_t valueOut[256];       // V x 255, truncated
  double saturation[256 * 256];     // S' by (largest, smallest)
  std::uint8_t lowOut[256 * 256];   // p x 255, truncated

  explicit BoostTables(double u) {
    for (int v = 0; v < 256; ++v) {
      level[v] = v / 255.0;
      valueOut[v] = static_cast<std::uint8_t>(level[v] * 255);
    }
    for (int mx = 1; mx < 256; ++mx)
      for (int mn = 0; mn < mx; ++mn) {
        const double d = level[mx] - level[mn];
        const double s = d / level[mx];
        double s2 = s * u + s;
        if (s2 > 1.0) s2 = 1.0;
        saturation[mx * 256 + mn] = s2;
        lowOut[mx * 256 + mn] = static_cast<std::uint8_t>((1 - s2) * level[mx] * 255);
      }
  }
};

// Output slot of R, G, B per sector: 0 = V, 1 = p, 2 = q, 3 = t.
constexpr std::uint8_t kSectorSlots[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};

// One set of tables per strength, built on first use and kept for the life
// of the process (the batch and the preview share them read-only; the build
// is thread-safe). They are never destroyed, so a batch thread still running
// while the process ends cannot lose them.
const BoostTables* TablesFor(int strength) {
  static const BoostTables* const tables[4] = {
      new (std::nothrow) BoostTables(0.1), new (std::nothrow) BoostTables(0.2),
      new (std::nothrow) BoostTables(0.3), new (std::nothrow) BoostTables(0.4)};
  return tables[strength - 1];
}

// Photographs repeat colours a lot: a direct-mapped cache of results by
// colour, 2^17 to 2^18 slots of four bytes (1 MB for large pictures, where
// 96% of a camera picture's pixels hit it). A colour 0x00BBGGRR is mixed by
// an odd multiplier modulo 2^24, which is one-to-one: the top bits of the
// mix choose the slot and the rest, the tag, tell which colour is there, so
// a slot holds the tag in its top byte and the result's bytes below it.
constexpr std::uint32_t kEmptySlot = 0xFF000000u;  // tags have at most 7 bits
constexpr std::uint32_t kMixer = 2654435761u;      // odd

std::uint32_t KeyOf(const std::uint8_t* px) {
  return px[0] | (std::uint32_t{px[1]} << 8) | (std::uint32_t{px[2]} << 16);
}

// The cache's block outlives the call: the last one returned waits for the
// next picture. Giving a megabyte back to the system after every picture and
// faulting it in again costs several times its filling, notably in the
// 32-bit program, whose heap hands large blocks back at once (the preview
// boosts a small picture on every change). Every block has room for the
// largest cache; a call uses the first 2^bits slots.
constexpr std::size_t kCacheBlockSlots = std::size_t{1} << 18;
std::atomic<std::uint32_t*> spareCacheBlock{nullptr};

struct ReturnCacheBlock {
  void operator()(std::uint32_t* block) const { delete[] spareCacheBlock.exchange(block); }
};

struct ColorCache {
  std::unique_ptr<std::uint32_t[], ReturnCacheBlock> slots;
  int bits = 0;  // slot index bits; the tag has 24 - bits
  std::uint32_t Mix(std::uint32_t key) const { return (key * kMixer) & 0xFFFFFF; }
  std::uint32_t* SlotOf(std::uint32_t key) const { return &slots[Mix(key) >> (24 - bits)]; }
  std::uint32_t Tagged(std::uint32_t key, std::uint32_t rgb) const {
    return ((Mix(key) & ((1u << (24 - bits)) - 1)) << 24) | rgb;
  }
};

ColorCache MakeCache(std::uint64_t pixels) {
  ColorCache c;
  c.bits = 17;
  while (c.bits < 18 && (std::uint64_t{1} << (c.bits + 2)) < pixels) ++c.bits;
  std::uint32_t* block = spareCacheBlock.exchange(nullptr);
  c.slots.reset(block ? block : new (std::nothrow) std::uint32_t[kCacheBlockSlots]);
  if (c.slots)
    for (std::size_t i = 0; i < (std::size_t{1} << c.bits); ++i) c.slots[i] = kEmptySlot;
  return c;
}

// One pixel: from the cache when its colour is there, else by the tables'
// steps, and then kept.
struct PixelBooster {
  const BoostTables* t;
  const ColorCache* cache;

  void operator()(std::uint8_t* px) const {
    const unsigned R = px[0], G = px[1], B = px[2];
    if (R == G && G == B) return;  // grey stays grey
    const std::uint32_t key = KeyOf(px);
    std::uint32_t* slot = nullptr;
    if (cache->slots) {
      slot = cache->SlotOf(key);
      if (*slot >> 24 == cache->Tagged(key, 0) >> 24) {
        px[0] = static_cast<std::uint8_t>(*slot);
        px[1] = static_cast<std::uint8_t>(*slot >> 8);
        px[2] = static_cast<std::uint8_t>(*slot >> 16);
        return;
      }
    }
    const unsigned mx = R > G ? (R > B ? R : B) : (G > B ? G : B);
    const unsigned mn = R < G ? (R < B ? R : B) : (G < B ? G : B);
    // Hue numerator by the first largest channel, tested red first.
    const unsigned which = R == mx ? 0 : (G == mx ? 1 : 2);
    const unsigned a = which == 0 ? G : (which == 1 ? B : R);
    const unsigned b = which == 0 ? B : (which == 1 ? R : G);
    static constexpr double kOffsets[3] = {0, 2, 4};
    const double d = t->level[mx] - t->level[mn];
    double h = (t->level[a] - t->level[b]) / d + kOffsets[which];  // + 0 changes nothing
    h += h < 0 ? 6.0 : 0.0;
    int i = static_cast<int>(h);
    i = i > 5 ? 5 : i;
    const double f = h - i;
    const double s2 = t->saturation[mx * 256 + mn], v = t->level[mx];
    // The four candidates packed in one word, picked by shifts.
    const std::uint32_t out = t->valueOut[mx] | (std::uint32_t{t->lowOut[mx * 256 + mn]} << 8) |
                              (static_cast<std::uint32_t>((1 - f * s2) * v * 255) << 16) |
                              (static_cast<std::uint32_t>((1 - (1 - f) * s2) * v * 255) << 24);
    px[0] = static_cast<std::uint8_t>(out >> (8 * kSectorSlots[i][0]));
    px[1] = static_cast<std::uint8_t>(out >> (8 * kSectorSlots[i][1]));
    px[2] = static_cast<std::uint8_t>(out >> (8 * kSectorSlots[i][2]));
    if (slot) *slot = cache->Tagged(key, KeyOf(px));
  }
};

#ifdef KORVANE_VECTOR_X86
// Four colours missing from the cache worked out side by side: the same
// doubles as PixelBooster's steps, lane by lane, then picked and kept one by
// one.
KORVANE_VECTOR_TARGET void BoostFourVector(std::uint8_t* const* px, const PixelBooster& one) {
  using namespace vec;
  const BoostTables& t = *one.t;
  const Vec128 key = SetInts(static_cast<int>(KeyOf(px[0])), static_cast<int>(KeyOf(px[1])),
                             static_cast<int>(KeyOf(px[2])), static_cast<int>(KeyOf(px[3])));
  const Vec128 low = Set32<128>(0xFF);
  const Vec128 R = And(key, low), G = And(Shr32<8>(key), low);
  const Vec128 B = Shr32<16>(key);
  const Vec128 mx = Max32(R, Max32(G, B)), mn = Min32(R, Min32(G, B));
  // The first largest channel, tested red first, picks the hue numerator.
  const Vec128 redTop = Equal32(R, mx);
  const Vec128 greenTop = AndNot(redTop, Equal32(G, mx));
  const Vec128 a = Blend(Blend(R, B, greenTop), G, redTop);
  const Vec128 b = Blend(Blend(G, R, greenTop), B, redTop);
  const Vec128 which2 = Blend(Blend(Set32<128>(4), Set32<128>(2), greenTop), Zero<128>(), redTop);
  const Doubles levelMax = GatherDoubles(t.level, mx);
  const Doubles d = Sub(levelMax, GatherDoubles(t.level, mn));
  const Doubles numerator = Sub(GatherDoubles(t.level, a), GatherDoubles(t.level, b));
  Doubles h = Add(Div(numerator, d), ToDoubles(which2));
  h = Add(h, And(Less(h, ZeroDoubles()), SetDouble(6.0)));
  const Vec128 sector = Min32(TruncateToInts(h), Set32<128>(5));
  const Doubles f = Sub(h, ToDoubles(sector));
  const Vec128 pair = Add32(Shl32<8>(mx), mn);
  const Doubles s2 = GatherDoubles(t.saturation, pair);
  const Doubles one1 = SetDouble(1.0), full = SetDouble(255.0);
  const Doubles q = Mul(Mul(Sub(one1, Mul(f, s2)), levelMax), full);
  const Doubles tt = Mul(Mul(Sub(one1, Mul(Sub(one1, f), s2)), levelMax), full);
  alignas(16) std::int32_t qs[4], ts[4], sectors[4], maxes[4], pairs[4];
  Store(qs, TruncateToInts(q));
  Store(ts, TruncateToInts(tt));
  Store(sectors, sector);
  Store(maxes, mx);
  Store(pairs, pair);
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t out = t.valueOut[maxes[k]] | (std::uint32_t{t.lowOut[pairs[k]]} << 8) |
                              (static_cast<std::uint32_t>(qs[k]) << 16) | (static_cast<std::uint32_t>(ts[k]) << 24);
    const std::uint32_t k0 = KeyOf(px[k]);
    const std::uint8_t* slots = kSectorSlots[sectors[k]];
    px[k][0] = static_cast<std::uint8_t>(out >> (8 * slots[0]));
    px[k][1] = static_cast<std::uint8_t>(out >> (8 * slots[1]));
    px[k][2] = static_cast<std::uint8_t>(out >> (8 * slots[2]));
    *one.cache->SlotOf(k0) = one.cache->Tagged(k0, KeyOf(px[k]));
  }
}

// Eight pixels at a time: their keys and cache slots by vector gathers, the
// hits written at once; the colours not in the cache are gathered four at a
// time for BoostFourVector. Stops where fewer than ten pixels are left (the
// loads read four bytes past the eighth pixel) and finishes the waiting ones.
KORVANE_VECTOR_TARGET std::uint32_t BoostGroupsVector(std::uint8_t* row, std::uint32_t width, const PixelBooster& one) {
  using namespace vec;
  const Vec pick = SetBytes(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const Vec back = SetBytes(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const Vec mixer = Set32(static_cast<int>(kMixer));
  const Vec low = Set32(0xFF), low24 = Set32(0xFFFFFF);
  const Vec tagMask = Set32((1 << (24 - one.cache->bits)) - 1);
  const Vec128 shift = ShiftCount(24 - one.cache->bits);
  const auto* base = reinterpret_cast<const std::int32_t*>(one.cache->slots.get());
  std::uint8_t* waiting[4];
  int waitingCount = 0;
  std::uint32_t x = 0;
  for (; x + 10 <= width; x += 8) {
    std::uint8_t* p = row + 3 * std::size_t{x};
    const Vec key = ShuffleBytes(LoadHalves(p, p + 12), pick);
    const Vec r = And(key, low), g = And(Shr32<8>(key), low);
    const Vec grey = And(Equal32(r, g), Equal32(g, Shr32<16>(key)));
    const Vec mix = And(MulLow32(key, mixer), low24);
    const Vec slot = Gather32(base, Shr32(mix, shift));
    // greys are never kept
    const Vec hit = Equal32(Shr32<24>(slot), And(mix, tagMask));
    const Vec packed = ShuffleBytes(Blend(key, slot, hit), back);
    // The first half's four spare bytes are overwritten by the second half;
    // pixels not found keep their bytes until they are worked out.
    StoreUnaligned(p, LowHalf(packed));
    const Vec128 second = HighHalf(packed);
    StoreLow8Bytes(p + 12, second);
    const auto last = static_cast<std::uint32_t>(FirstInt(ShrBytes<8>(second)));
    std::memcpy(p + 20, &last, 4);
    const int found = TopBits32(Or(hit, grey));
    unsigned missing = ~static_cast<unsigned>(found) & 0xFF;
    for (; missing != 0; missing &= missing - 1) {
      waiting[waitingCount++] = p + 3 * __builtin_ctz(missing);
      if (waitingCount == 4) {
        BoostFourVector(waiting, one);
        waitingCount = 0;
      }
    }
  }
  for (int k = 0; k < waitingCount; ++k) one(waiting[k]);
  return x;
}
#endif

// Pixels x.. of a row one by one. The cache is larger than the processor's
// nearest caches: each pixel's slot is fetched while the pixels before it
// are worked on.
void BoostRowFrom(std::uint8_t* row, std::uint32_t x, std::uint32_t width, const PixelBooster& one) {
  if (one.cache->slots)
    for (; x + 32 < width; ++x) {
      __builtin_prefetch(one.cache->SlotOf(KeyOf(row + 3 * std::size_t{x + 32})));
      one(row + 3 * std::size_t{x});
    }
  for (; x < width; ++x) one(row + 3 * std::size_t{x});
}

void BoostRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, const PixelBooster& one) {
  for (std::uint32_t y = 0; y < height; ++y) BoostRowFrom(rows[y], 0, width, one);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void BoostRowsVector(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                           const PixelBooster& one) {
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t x = one.cache->slots ? BoostGroupsVector(rows[y], width, one) : 0;
    BoostRowFrom(rows[y], x, width, one);
  }
}
#endif

simd::Kernel<decltype(BoostRowsPlain)> BoostRows(
    __FILE__,
    {"vivid 1-4", "colour cache and tables, one pixel at a time",
     "hand-written: eight pixels' cache slots by gathers, the misses four at a time in doubles; the row's rest "
     "plain"},
    BoostRowsPlain, KORVANE_VECTOR_FORM(BoostRowsVector));

}  // namespace

void ApplySaturationBoost(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, int strength) {
  if (strength < 1 || strength > 4) return;
  const double u = strength == 1 ? 0.1 : (strength == 2 ? 0.2 : (strength == 3 ? 0.3 : 0.4));
  const BoostTables* t = TablesFor(strength);
  if (!t) {  // no memory for the tables: the plain steps
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint8_t *px = rows[y], *end = px + std::size_t{width} * 3; px != end; px += 3) {
        if (px[0] == px[1] && px[1] == px[2]) continue;
        const BoostedPixel b = Boost(px[0], px[1], px[2], u);
        px[0] = b.r, px[1] = b.g, px[2] = b.b;
      }
    return;
  }
  const ColorCache cache = MakeCache(std::uint64_t{width} * height);
  const PixelBooster one{t, &cache};
  BoostRows(rows, width, height, one);
}

}  // namespace korvane
