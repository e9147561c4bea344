// Exact weighted sums of three bytes in 16-bit vector lanes.
//
// floor((wr R + wg G + wb B + offset) / 2^S) for weights of up to 30 bits is
// computed without 32-bit lanes: each weight is cut into 6-bit digits, the
// digits' sums D_k = dr R + dg G + db B stay below 2^16 (63 x 255 x 3), and
// carrying T_k = D_k + o_k + (T_{k-1} >> 6) from the lowest digit up gives
// the floor of the whole sum exactly. Twice as many pixels fit in a register
// as with 32-bit arithmetic, and R and G are multiplied as one byte pair.
//
// 256-bit registers (vector.h), in the 64-bit and the 32-bit build
// alike; their unpacks and packs work within 128-bit halves, so a pack of the
// two unpacked halves gives the bytes back in their order.
#pragma once

#include <cstdint>

#include "effects/simd/vector.h"

#ifdef KORVANE_VECTOR_X86

namespace korvane {
namespace digits {
using namespace vec;

constexpr int kBytes = 32;

inline int Digit(std::uint32_t w, int k, bool top) {
  return static_cast<int>(top ? w >> (6 * k) : (w >> (6 * k)) & 63);
}

// The weights of one sum cut into kDigits digits of 6 bits (the top digit
// takes the rest), as vectors.
template <int kDigits>
struct Weights {
  Vec pair[kDigits];  // (red digit, green digit) as a byte pair
  Vec blue[kDigits];
  KORVANE_VECTOR_TARGET Weights(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    for (int k = 0; k < kDigits; ++k) {
      const bool top = k == kDigits - 1;
      pair[k] = Set16(Digit(red, k, top) | (Digit(green, k, top) << 8));
      this->blue[k] = Set16(Digit(blue, k, top));
    }
  }
};

// An offset (>= 0) added to a sum, cut the same way.
template <int kDigits>
struct Offset {
  Vec digit[kDigits];
  KORVANE_VECTOR_TARGET explicit Offset(std::uint32_t offset) {
    for (int k = 0; k < kDigits; ++k) digit[k] = Set16(Digit(offset, k, k == kDigits - 1));
  }
};

// The digit sums of one register half. rg: red in the low byte and green in
// the high byte of each lane; b: blue in the low byte.
template <int kDigits>
struct Sums {
  Vec d[kDigits];
};

template <int kDigits>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Sums<kDigits> DigitSums(const Weights<kDigits>& w, Vec rg, Vec b) {
  Sums<kDigits> s;
  for (int k = 0; k < kDigits; ++k) s.d[k] = Add16(MulAddBytes(rg, w.pair[k]), MulLow16(b, w.blue[k]));
  return s;
}

// floor((sum + offset) / 2^(6 (kDigits - 1) + kLastShift)).
template <int kLastShift, int kDigits>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Vec Floor(const Sums<kDigits>& s, const Offset<kDigits>* offset) {
  Vec carry = Zero();
  for (int k = 0; k < kDigits - 1; ++k) {
    const Vec t = offset ? Add16(Add16(s.d[k], offset->digit[k]), carry) : Add16(s.d[k], carry);
    carry = Shr16<6>(t);
  }
  const Vec top = offset ? Add16(Add16(s.d[kDigits - 1], offset->digit[kDigits - 1]), carry)
                         : Add16(s.d[kDigits - 1], carry);
  return Shr16<kLastShift>(top);
}

// A weighted sum in 32-bit lanes: each weight cut at bit kCut so that both
// halves fit 16-bit multiplications of (red, green) and (blue, 0) pairs.
template <int kCut>
struct Weights32 {
  Vec highRG, highB, lowRG, lowB;
  KORVANE_VECTOR_TARGET Weights32(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
      : highRG(Set32(static_cast<int>((red >> kCut) | ((green >> kCut) << 16)))),
        highB(Set32(static_cast<int>(blue >> kCut))),
        lowRG(Set32(static_cast<int>((red & ((1u << kCut) - 1)) | ((green & ((1u << kCut) - 1)) << 16)))),
        lowB(Set32(static_cast<int>(blue & ((1u << kCut) - 1)))) {}
};

// The two 32-bit halves of one 16-bit half's sums (pixels in their order
// after Pack16 of the two).
struct Sum32 {
  Vec first, second;
};

template <int kCut>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Vec WeightedSum32(const Weights32<kCut>& w, Vec rgPairs, Vec bPairs) {
  const Vec high = Add32(MulAdd16(rgPairs, w.highRG), MulAdd16(bPairs, w.highB));
  return Add32(Shl32<kCut>(high), Add32(MulAdd16(rgPairs, w.lowRG), MulAdd16(bPairs, w.lowB)));
}

// rg: red in the low byte and green in the high byte of each 16-bit lane; b: blue.
template <int kCut>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Sum32 WeightedSums32(const Weights32<kCut>& w, Vec rg, Vec b) {
  const Vec zero = Zero();
  return {WeightedSum32(w, InterleaveLow8(rg, zero), InterleaveLow16(b, zero)),
          WeightedSum32(w, InterleaveHigh8(rg, zero), InterleaveHigh16(b, zero))};
}

// GrayLevel's byte in 32-bit lanes: the sums by the weights' high and low
// parts (see GrayLevelInt), whose weights fit 16-bit multiplications as they
// are. rgPairs: (red, green) as 16-bit pairs; bPairs: (blue, 0).
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Vec GrayLevels32(Vec rgPairs, Vec bPairs) {
  const Vec high = Add32(MulAdd16(rgPairs, Set32(2449 | (4808 << 16))), MulAdd16(bPairs, Set32(933)));
  const Vec low = Add32(MulAdd16(rgPairs, Set32(6684 | (11536 << 16))), MulAdd16(bPairs, Set32(14549)));
  return Sar32<13>(Add32(high, Sar32<14>(low)));
}

// The grey levels of one 16-bit half (rg: red in the low byte and green in
// the high byte of each lane; b: blue), as 16-bit lanes in pixel order.
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Vec GrayLevels16(Vec rg, Vec b) {
  const Vec zero = Zero();
  return Pack16(GrayLevels32(InterleaveLow8(rg, zero), InterleaveLow16(b, zero)),
                GrayLevels32(InterleaveHigh8(rg, zero), InterleaveHigh16(b, zero)));
}

// The grey levels of one register of pixels per channel, as bytes.
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE Vec GrayLevelBytes(Vec r, Vec g, Vec b) {
  const Vec zero = Zero();
  return PackBytes(GrayLevels16(InterleaveLow8(r, g), InterleaveLow8(b, zero)),
                   GrayLevels16(InterleaveHigh8(r, g), InterleaveHigh8(b, zero)));
}

// Runs `half(rg, b, out)` on one register of pixels per channel, split into
// the two halves whose bytes widen to 16 bits; out[0..2] are the new red,
// green and blue lanes of the half.
template <typename Half>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void ForHalves(Vec& r, Vec& g, Vec& b, const Half& half) {
  const Vec zero = Zero();
  Vec lo[3], hi[3];
  half(InterleaveLow8(r, g), InterleaveLow8(b, zero), lo);
  half(InterleaveHigh8(r, g), InterleaveHigh8(b, zero), hi);
  r = PackBytes(lo[0], hi[0]);
  g = PackBytes(lo[1], hi[1]);
  b = PackBytes(lo[2], hi[2]);
}

// A kernel's Block(r, g, b) over a chunk of planes.
template <std::size_t kCount, typename Kernel>
KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE void OverPlanes(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                                            const Kernel& kernel) {
  for (std::size_t i = 0; i < kCount; i += kBytes) {
    Vec vr = Load(r + i), vg = Load(g + i), vb = Load(b + i);
    kernel.Block(vr, vg, vb);
    Store(r + i, vr);
    Store(g + i, vg);
    Store(b + i, vb);
  }
}

}  // namespace digits
}  // namespace korvane
#endif
