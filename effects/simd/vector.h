// The wrappers: every instruction the vector forms use, as small inline
// functions named for what they do. Nothing else in effects/ names an
// intrinsic or a register type; a kernel reads as arithmetic on lanes.
//
// Three register types: Vec (256 bits of integers, the vector forms' usual
// unit), Vec128 (its 128-bit half, for tails and shuffle tables) and Doubles
// (four doubles). Operations on integers come in both widths where a kernel
// uses both, as overloads; those that make a register from memory or a value
// take its width as a template argument (Load<128>; 256 unless said). AVX2
// is the target, in the 64-bit and the 32-bit build alike (the latter has
// eight registers instead of sixteen). The 256-bit shuffles, unpacks and
// packs work within 128-bit halves, as the instructions do.
#pragma once

#include <cstdint>

#include "effects/simd/target.h"

#ifdef KORVANE_VECTOR_X86
#include <immintrin.h>

namespace korvane {
namespace vec {

using Vec = __m256i;
using Vec128 = __m128i;
using Doubles = __m256d;

#define KORVANE_VEC KORVANE_VECTOR_TARGET KORVANE_ALWAYS_INLINE

// The register of kBits bits: Reg<256> is Vec, Reg<128> is Vec128.
template <int kBits>
struct Register;
template <>
struct Register<128> {
  using Type = Vec128;
};
template <>
struct Register<256> {
  using Type = Vec;
};
template <int kBits>
using Reg = typename Register<kBits>::Type;

// --- loads and stores -------------------------------------------------------
template <int kBits = 256>
KORVANE_VEC Reg<kBits> Load(const void* p) {  // aligned to the register's size
  if constexpr (kBits == 128) {
    return _mm_load_si128(static_cast<const Vec128*>(p));
  } else {
    return _mm256_load_si256(static_cast<const Vec*>(p));
  }
}
template <int kBits = 256>
KORVANE_VEC Reg<kBits> LoadUnaligned(const void* p) {
  if constexpr (kBits == 128) {
    return _mm_loadu_si128(static_cast<const Vec128*>(p));
  } else {
    return _mm256_loadu_si256(static_cast<const Vec*>(p));
  }
}
KORVANE_VEC void Store(void* p, Vec v) { _mm256_store_si256(static_cast<Vec*>(p), v); }
KORVANE_VEC void Store(void* p, Vec128 v) { _mm_store_si128(static_cast<Vec128*>(p), v); }
KORVANE_VEC void Store(double* p, Doubles v) { _mm256_store_pd(p, v); }
KORVANE_VEC void StoreUnaligned(void* p, Vec v) { _mm256_storeu_si256(static_cast<Vec*>(p), v); }
KORVANE_VEC void StoreUnaligned(void* p, Vec128 v) { _mm_storeu_si128(static_cast<Vec128*>(p), v); }
KORVANE_VEC void StoreLow8Bytes(void* p, Vec128 v) { _mm_storel_epi64(static_cast<Vec128*>(p), v); }

// Sixteen bytes from `at` and sixteen from `second` as the two halves.
KORVANE_VEC Vec LoadHalves(const void* at, const void* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadUnaligned<128>(at)), LoadUnaligned<128>(second), 1);
}
KORVANE_VEC void StoreHalves(void* at, void* second, Vec v) {
  StoreUnaligned(at, _mm256_castsi256_si128(v));
  StoreUnaligned(second, _mm256_extracti128_si256(v, 1));
}

// Eight 32-bit values (four doubles) from a table at the lanes' indices:
// every lane is loaded (the masked form, with no lane left out).
KORVANE_VEC Vec Gather32(const std::int32_t* base, Vec index) {
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(base), index,
                                     _mm256_set1_epi32(-1), 4);
}
KORVANE_VEC Doubles GatherDoubles(const double* table, Vec128 index) {
  return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, index, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)),
                                  8);
}

// --- setting lanes ----------------------------------------------------------
template <int kBits = 256>
KORVANE_VEC Reg<kBits> Zero() {
  if constexpr (kBits == 128) {
    return _mm_setzero_si128();
  } else {
    return _mm256_setzero_si256();
  }
}
template <int kBits = 256>
KORVANE_VEC Reg<kBits> Set8(int v) {
  if constexpr (kBits == 128) {
    return _mm_set1_epi8(static_cast<char>(v));
  } else {
    return _mm256_set1_epi8(static_cast<char>(v));
  }
}
template <int kBits = 256>
KORVANE_VEC Reg<kBits> Set16(int v) {
  if constexpr (kBits == 128) {
    return _mm_set1_epi16(static_cast<short>(v));
  } else {
    return _mm256_set1_epi16(static_cast<short>(v));
  }
}
template <int kBits = 256>
KORVANE_VEC Reg<kBits> Set32(int v) {
  if constexpr (kBits == 128) {
    return _mm_set1_epi32(v);
  } else {
    return _mm256_set1_epi32(v);
  }
}
KORVANE_VEC Vec Set64(long long v) { return _mm256_set1_epi64x(v); }
// Bytes in memory order: sixteen make a Vec128, thirty-two a Vec.
template <typename... B>
KORVANE_VEC auto SetBytes(B... b) {
  static_assert(sizeof...(B) == 16 || sizeof...(B) == 32, "a register's bytes");
  if constexpr (sizeof...(B) == 16) {
    return _mm_setr_epi8(static_cast<char>(b)...);
  } else {
    return _mm256_setr_epi8(static_cast<char>(b)...);
  }
}
// A Vec whose two halves hold the same sixteen bytes, for byte shuffles (which
// work within halves). It is a constant in memory that a shuffle reads as it
// is; BothHalves of a Vec128 costs a shuffle of its own each time the result
// cannot stay in a register, as in the 32-bit build's eight.
template <typename... B>
KORVANE_VEC Vec SetBytesBothHalves(B... b) {
  static_assert(sizeof...(B) == 16, "a half's bytes");
  return _mm256_setr_epi8(static_cast<char>(b)..., static_cast<char>(b)...);
}
KORVANE_VEC Vec128 SetInts(int a, int b, int c, int d) { return _mm_setr_epi32(a, b, c, d); }
// A shift count held in a register, for counts known only at run time.
KORVANE_VEC Vec128 ShiftCount(int bits) { return _mm_cvtsi32_si128(bits); }
KORVANE_VEC int FirstInt(Vec128 v) { return _mm_cvtsi128_si32(v); }

// --- halves -----------------------------------------------------------------
KORVANE_VEC Vec128 LowHalf(Vec v) { return _mm256_castsi256_si128(v); }
KORVANE_VEC Vec128 HighHalf(Vec v) { return _mm256_extracti128_si256(v, 1); }
KORVANE_VEC Vec BothHalves(Vec128 v) { return _mm256_broadcastsi128_si256(v); }

// --- integer arithmetic -----------------------------------------------------
KORVANE_VEC Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
KORVANE_VEC Vec128 Add16(Vec128 a, Vec128 b) { return _mm_add_epi16(a, b); }
KORVANE_VEC Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
KORVANE_VEC Vec128 Add32(Vec128 a, Vec128 b) { return _mm_add_epi32(a, b); }
KORVANE_VEC Vec128 Sub8(Vec128 a, Vec128 b) { return _mm_sub_epi8(a, b); }
KORVANE_VEC Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
// Unsigned, clamped at 255 and at 0.
KORVANE_VEC Vec128 AddClamped8(Vec128 a, Vec128 b) { return _mm_adds_epu8(a, b); }
KORVANE_VEC Vec SubClamped16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
KORVANE_VEC Vec128 SubClamped16(Vec128 a, Vec128 b) { return _mm_subs_epu16(a, b); }
KORVANE_VEC Vec MulLow16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
KORVANE_VEC Vec MulLow32(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }
// The high 16 bits of unsigned 16-bit products.
KORVANE_VEC Vec MulHigh16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
KORVANE_VEC Vec128 MulHigh16(Vec128 a, Vec128 b) { return _mm_mulhi_epu16(a, b); }
// Unsigned bytes of `a` times signed bytes of `b`, adjacent products added
// into 16-bit lanes (clamped).
KORVANE_VEC Vec MulAddBytes(Vec a, Vec b) { return _mm256_maddubs_epi16(a, b); }
KORVANE_VEC Vec128 MulAddBytes(Vec128 a, Vec128 b) { return _mm_maddubs_epi16(a, b); }
// Signed 16-bit products, adjacent ones added into 32-bit lanes.
KORVANE_VEC Vec MulAdd16(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }

KORVANE_VEC Vec128 Min32(Vec128 a, Vec128 b) { return _mm_min_epi32(a, b); }  // signed
KORVANE_VEC Vec128 Max32(Vec128 a, Vec128 b) { return _mm_max_epi32(a, b); }
KORVANE_VEC Vec128 Max8(Vec128 a, Vec128 b) { return _mm_max_epu8(a, b); }  // unsigned

// --- bits -------------------------------------------------------------------
KORVANE_VEC Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
KORVANE_VEC Vec128 And(Vec128 a, Vec128 b) { return _mm_and_si128(a, b); }
KORVANE_VEC Vec128 AndNot(Vec128 a, Vec128 b) { return _mm_andnot_si128(a, b); }  // ~a & b
KORVANE_VEC Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
KORVANE_VEC Vec128 Or(Vec128 a, Vec128 b) { return _mm_or_si128(a, b); }
KORVANE_VEC Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
KORVANE_VEC Vec128 Xor(Vec128 a, Vec128 b) { return _mm_xor_si128(a, b); }

// Logical shifts right and left, arithmetic shift right (sign kept), by a
// constant number of bits.
template <int kBits>
KORVANE_VEC Vec Shr16(Vec a) { return _mm256_srli_epi16(a, kBits); }
template <int kBits>
KORVANE_VEC Vec128 Shr16(Vec128 a) { return _mm_srli_epi16(a, kBits); }
template <int kBits>
KORVANE_VEC Vec Shr32(Vec a) { return _mm256_srli_epi32(a, kBits); }
template <int kBits>
KORVANE_VEC Vec128 Shr32(Vec128 a) { return _mm_srli_epi32(a, kBits); }
template <int kBits>
KORVANE_VEC Vec Shl32(Vec a) { return _mm256_slli_epi32(a, kBits); }
template <int kBits>
KORVANE_VEC Vec128 Shl32(Vec128 a) { return _mm_slli_epi32(a, kBits); }
template <int kBits>
KORVANE_VEC Vec Sar32(Vec a) { return _mm256_srai_epi32(a, kBits); }
// The same by a count in a register (ShiftCount).
KORVANE_VEC Vec Shr16(Vec a, Vec128 count) { return _mm256_srl_epi16(a, count); }
KORVANE_VEC Vec128 Shr16(Vec128 a, Vec128 count) { return _mm_srl_epi16(a, count); }
KORVANE_VEC Vec Shr32(Vec a, Vec128 count) { return _mm256_srl_epi32(a, count); }
// The whole register towards its first byte, by kBytes bytes.
template <int kBytes>
KORVANE_VEC Vec128 ShrBytes(Vec128 a) { return _mm_srli_si128(a, kBytes); }

// --- compares and choices ---------------------------------------------------
// All ones in a lane where a == b.
KORVANE_VEC Vec Equal8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
KORVANE_VEC Vec128 Equal8(Vec128 a, Vec128 b) { return _mm_cmpeq_epi8(a, b); }
KORVANE_VEC Vec Equal32(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
KORVANE_VEC Vec128 Equal32(Vec128 a, Vec128 b) { return _mm_cmpeq_epi32(a, b); }
// The bytes of `b` where the byte of `mask` has its top bit, else those of `a`.
KORVANE_VEC Vec Blend(Vec a, Vec b, Vec mask) { return _mm256_blendv_epi8(a, b, mask); }
KORVANE_VEC Vec128 Blend(Vec128 a, Vec128 b, Vec128 mask) { return _mm_blendv_epi8(a, b, mask); }
// The top bit of each byte (of each 32-bit lane), as the bits of an int.
KORVANE_VEC int TopBits8(Vec v) { return _mm256_movemask_epi8(v); }
KORVANE_VEC int TopBits8(Vec128 v) { return _mm_movemask_epi8(v); }
KORVANE_VEC int TopBits32(Vec v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }

// --- rearranging ------------------------------------------------------------
// Byte j of the result is byte idx[j] & 15 of `v` (of the same half), or 0
// where idx[j] has its top bit.
KORVANE_VEC Vec ShuffleBytes(Vec v, Vec idx) { return _mm256_shuffle_epi8(v, idx); }
KORVANE_VEC Vec128 ShuffleBytes(Vec128 v, Vec128 idx) { return _mm_shuffle_epi8(v, idx); }
// a0 b0 a1 b1 ... from the low (high) half of each 128-bit half.
KORVANE_VEC Vec InterleaveLow8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
KORVANE_VEC Vec128 InterleaveLow8(Vec128 a, Vec128 b) { return _mm_unpacklo_epi8(a, b); }
KORVANE_VEC Vec InterleaveHigh8(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
KORVANE_VEC Vec128 InterleaveHigh8(Vec128 a, Vec128 b) { return _mm_unpackhi_epi8(a, b); }
KORVANE_VEC Vec InterleaveLow16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
KORVANE_VEC Vec InterleaveHigh16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
// Signed 16-bit lanes to unsigned bytes, clamped to 0..255; signed 32-bit
// lanes to signed 16-bit ones, clamped. `low`'s lanes come first in each half.
KORVANE_VEC Vec PackBytes(Vec low, Vec high) { return _mm256_packus_epi16(low, high); }
KORVANE_VEC Vec128 PackBytes(Vec128 low, Vec128 high) { return _mm_packus_epi16(low, high); }
KORVANE_VEC Vec Pack16(Vec low, Vec high) { return _mm256_packs_epi32(low, high); }

// --- doubles ----------------------------------------------------------------
KORVANE_VEC Doubles ZeroDoubles() { return _mm256_setzero_pd(); }
KORVANE_VEC Doubles SetDouble(double v) { return _mm256_set1_pd(v); }
KORVANE_VEC Doubles SetDoubles(double a, double b, double c, double d) { return _mm256_setr_pd(a, b, c, d); }
KORVANE_VEC Doubles Add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
KORVANE_VEC Doubles Sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
KORVANE_VEC Doubles Mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
KORVANE_VEC Doubles Div(Doubles a, Doubles b) { return _mm256_div_pd(a, b); }
KORVANE_VEC Doubles Min(Doubles a, Doubles b) { return _mm256_min_pd(a, b); }
KORVANE_VEC Doubles Max(Doubles a, Doubles b) { return _mm256_max_pd(a, b); }
KORVANE_VEC Doubles And(Doubles a, Doubles b) { return _mm256_and_pd(a, b); }
// All ones in a lane where a < b (false for NaN).
KORVANE_VEC Doubles Less(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
// (a0, b0, a2, b2) and (a1, b1, a3, b3).
KORVANE_VEC Doubles InterleaveLow(Doubles a, Doubles b) { return _mm256_unpacklo_pd(a, b); }
KORVANE_VEC Doubles InterleaveHigh(Doubles a, Doubles b) { return _mm256_unpackhi_pd(a, b); }
// (a0, a1, b0, b1) and (a2, a3, b2, b3).
KORVANE_VEC Doubles LowHalves(Doubles a, Doubles b) { return _mm256_permute2f128_pd(a, b, 0x20); }
KORVANE_VEC Doubles HighHalves(Doubles a, Doubles b) { return _mm256_permute2f128_pd(a, b, 0x31); }
KORVANE_VEC Doubles ToDoubles(Vec128 ints) { return _mm256_cvtepi32_pd(ints); }
KORVANE_VEC Vec128 TruncateToInts(Doubles v) { return _mm256_cvttpd_epi32(v); }
// The same bits seen as the other type.
KORVANE_VEC Doubles AsDoubles(Vec v) { return _mm256_castsi256_pd(v); }

#undef KORVANE_VEC

}  // namespace vec
}  // namespace korvane
#endif
