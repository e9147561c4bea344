// Per-pixel colour work on planes: a row is cut into chunks of kChunk
// pixels, each split into separate R, G and B arrays, worked on by plain
// loops over those arrays (which the compiler turns into vector code, as
// it does poorly on three interleaved bytes), and put back together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/simd/row_prefetch.h"
#include "effects/simd/vector.h"

namespace korvane {

constexpr std::size_t kChunk = 128;

// One chunk as three planes. Ops always work on all kChunk entries (a fixed
// trip count vectorizes best); entries past the row's end are never stored.
struct Planes {
  alignas(32) std::uint8_t r[kChunk];
  alignas(32) std::uint8_t g[kChunk];
  alignas(32) std::uint8_t b[kChunk];
};

KORVANE_ALWAYS_INLINE void SplitPixels(const std::uint8_t* p, std::size_t from, std::size_t n, Planes& q) {
  for (std::size_t i = from; i < n; ++i) {
    q.r[i] = p[3 * i];
    q.g[i] = p[3 * i + 1];
    q.b[i] = p[3 * i + 2];
  }
}

KORVANE_ALWAYS_INLINE void JoinPixels(std::uint8_t* p, std::size_t from, std::size_t n, const Planes& q) {
  for (std::size_t i = from; i < n; ++i) {
    p[3 * i] = q.r[i];
    p[3 * i + 1] = q.g[i];
    p[3 * i + 2] = q.b[i];
  }
}

#ifdef KORVANE_VECTOR_X86
// Two blocks of sixteen pixels at once, one in each half of the 256-bit
// registers (shuffles work within halves): the halves of a plane register
// are then 32 consecutive bytes of the plane.
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE vec::Vec LoadBlocks(const std::uint8_t* at) {
  return vec::LoadHalves(at, at + 48);
}

KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void StoreBlocks(std::uint8_t* at, vec::Vec v) {
  vec::StoreHalves(at, at + 48, v);
}

// The bytes that shuffles sa, sb and sc pick from a, b and c (each picks
// zeros where another one picks).
template <typename V, typename S>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE V Pick3(V a, V b, V c, S sa, S sb, S sc) {
  using namespace vec;
  return Or(Or(ShuffleBytes(a, sa), ShuffleBytes(b, sb)), ShuffleBytes(c, sc));
}

// Sixteen pixels (48 bytes) at a time by byte shuffles; -1 picks a zero.
KORVANE_VECTOR_TARGET inline void SplitPixelsVector(const std::uint8_t* p, std::size_t n, Planes& q) {
  using namespace vec;
  const Vec ar = SetBytesBothHalves(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const Vec br = SetBytesBothHalves(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const Vec cr = SetBytesBothHalves(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  const Vec ag = SetBytesBothHalves(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const Vec bg = SetBytesBothHalves(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const Vec cg = SetBytesBothHalves(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const Vec ab = SetBytesBothHalves(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const Vec bb = SetBytesBothHalves(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const Vec cb = SetBytesBothHalves(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const Vec a = LoadBlocks(p + 3 * i), b = LoadBlocks(p + 3 * i + 16), c = LoadBlocks(p + 3 * i + 32);
    Store(q.r + i, Pick3(a, b, c, ar, br, cr));
    Store(q.g + i, Pick3(a, b, c, ag, bg, cg));
    Store(q.b + i, Pick3(a, b, c, ab, bb, cb));
  }
  for (; i + 16 <= n; i += 16) {
    const Vec128 a = LoadUnaligned<128>(p + 3 * i);
    const Vec128 b = LoadUnaligned<128>(p + 3 * i + 16);
    const Vec128 c = LoadUnaligned<128>(p + 3 * i + 32);
    Store(q.r + i, Pick3(a, b, c, LowHalf(ar), LowHalf(br), LowHalf(cr)));
    Store(q.g + i, Pick3(a, b, c, LowHalf(ag), LowHalf(bg), LowHalf(cg)));
    Store(q.b + i, Pick3(a, b, c, LowHalf(ab), LowHalf(bb), LowHalf(cb)));
  }
  SplitPixels(p, i, n, q);
}

KORVANE_VECTOR_TARGET inline void JoinPixelsVector(std::uint8_t* p, std::size_t n, const Planes& q) {
  using namespace vec;
  // Output bytes 0..15 take r0 g0 b0 r1 ... r5; 16..31 g5 b5 ... g10; 32..47 b10 ... b15.
  const Vec ra = SetBytesBothHalves(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
  const Vec ga = SetBytesBothHalves(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
  const Vec ba = SetBytesBothHalves(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const Vec rb = SetBytesBothHalves(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
  const Vec gb = SetBytesBothHalves(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
  const Vec bb = SetBytesBothHalves(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
  const Vec rc = SetBytesBothHalves(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
  const Vec gc = SetBytesBothHalves(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
  const Vec bc = SetBytesBothHalves(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const Vec r = Load(q.r + i), g = Load(q.g + i), b = Load(q.b + i);
    StoreBlocks(p + 3 * i, Pick3(r, g, b, ra, ga, ba));
    StoreBlocks(p + 3 * i + 16, Pick3(r, g, b, rb, gb, bb));
    StoreBlocks(p + 3 * i + 32, Pick3(r, g, b, rc, gc, bc));
  }
  for (; i + 16 <= n; i += 16) {
    const Vec128 r = Load<128>(q.r + i), g = Load<128>(q.g + i), b = Load<128>(q.b + i);
    StoreUnaligned(p + 3 * i, Pick3(r, g, b, LowHalf(ra), LowHalf(ga), LowHalf(ba)));
    StoreUnaligned(p + 3 * i + 16, Pick3(r, g, b, LowHalf(rb), LowHalf(gb), LowHalf(bb)));
    StoreUnaligned(p + 3 * i + 32, Pick3(r, g, b, LowHalf(rc), LowHalf(gc), LowHalf(bc)));
  }
  JoinPixels(p, i, n, q);
}
#endif

template <typename Op>
KORVANE_ALWAYS_INLINE void PlanarRows(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                      const Op& op) {
  Planes q{};  // entries past a row's end are read, never stored
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows[y];
    for (std::size_t x = 0; x < width; x += kChunk) {
      const std::size_t n = width - x < kChunk ? width - x : kChunk;
      SplitPixels(row + 3 * x, 0, n, q);
      op(q);
      JoinPixels(row + 3 * x, 0, n, q);
    }
  }
}

#ifdef KORVANE_VECTOR_X86
template <typename Op>
KORVANE_VECTOR_TARGET void PlanarRowsVector(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                            const Op& op) {
  Planes q{};  // entries past a row's end are read, never stored
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rows[y];
    std::uint8_t* next = y + 1 < height ? rows[y + 1] : row;
    for (std::size_t x = 0; x < width; x += kChunk) {
      const std::size_t n = width - x < kChunk ? width - x : kChunk;
      PrefetchLines(AheadInRows(row, next, 3 * std::size_t{width}, 3 * x), 6);  // one chunk
      SplitPixelsVector(row + 3 * x, n, q);
      op(q);
      JoinPixelsVector(row + 3 * x, n, q);
    }
  }
}
#endif

}  // namespace korvane
