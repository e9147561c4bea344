#include "effects/blur.h"

#include <cstddef>
#include <cstring>

#include "effects/row_copy.h"
#include "effects/simd/kernels.h"
#include "image/image_rows.h"
#include "settings/output_settings.h"

namespace korvane {

// Every window is separable: the weight of a sample is (row weight) x
// (column weight), and the part of a window inside the picture is a
// rectangle, so both the weighted sum and the sum of weights split into a
// vertical pass (into 32-bit column sums) and a horizontal one. Interior
// pixels divide by the full total with a shift; border pixels divide by
// (row weights inside) x (column weights inside).
//
// The picture is filtered in place, one output row at a time, with all
// channels interleaved (a channel's neighbours lie `kStep` bytes apart). The
// rows above the current one are read back from a small ring of copies of
// their original bytes.

namespace {

struct BlurKernel {
  int before;  // window rows/columns before the centre
  int after;   // ... and after it
  std::uint32_t weight[7];
  int shift;  // log2 of the full weight
  bool box;   // 16 x 16 ones, summed with running sums
};

using Kernel = BlurKernel;

constexpr Kernel kBinomial3 = {1, 1, {1, 2, 1}, 4, false};
constexpr Kernel kBinomial5 = {2, 2, {1, 4, 6, 4, 1}, 8, false};
constexpr Kernel kBinomial7 = {3, 3, {1, 6, 15, 20, 15, 6, 1}, 12, false};
constexpr Kernel kBox16 = {7, 8, {}, 8, true};

std::uint32_t TapWeight(const Kernel& k, int tap) { return k.box ? 1 : k.weight[tap]; }

// Sum of the weights of the taps that land inside 0..size-1 around `pos`.
// The taps' range is worked out first, so that the loop itself is plain int
// arithmetic (64-bit values cost several instructions each in the 32-bit build).
std::uint32_t WeightInside(const Kernel& k, std::int64_t pos, std::int64_t size) {
  const int taps = k.before + k.after + 1;
  const int first = pos < k.before ? static_cast<int>(k.before - pos) : 0;
  const int end = size - pos + k.before < taps ? static_cast<int>(size - pos + k.before) : taps;
  std::uint32_t total = 0;
  for (int t = first; t < end; ++t) total += TapWeight(k, t);
  return total;
}

// The scratch rows as the filter reads them ((before + 1) ring rows at least).
struct BlurScratch {
  const BlurScratchRows& held;

  std::uint8_t* Ring(std::size_t slot) const { return held.ring.rows()[slot]; }
  // malloc'd rows are aligned for any type.
  std::uint16_t* Column() const { return reinterpret_cast<std::uint16_t*>(held.column.rows()[0]); }
  std::uint16_t* Window() const { return reinterpret_cast<std::uint16_t*>(held.window.rows()[0]); }
};

using Scratch = BlurScratch;

// Every member is inlined into the two forms below, so that the vector one
// compiles the whole filter for AVX2.
template <int kStep>
class PlaneFilter {
 public:
  KORVANE_ALWAYS_INLINE PlaneFilter(std::uint8_t* const* rows, std::size_t width, std::size_t height, const Kernel& k,
              bool soft, Scratch& s)
      : rows_(rows), width_(width), height_(height), n_(width * kStep), k_(k), soft_(soft),
        ringRows_(static_cast<std::size_t>(k.before) + 1), s_(s) {
    for (int t = 0; t <= k.before + k.after; ++t) full_ += TapWeight(k, t);
  }

  KORVANE_ALWAYS_INLINE void Run() {
    for (std::size_t y = 0; y < height_; ++y) {
      if (k_.box) {
        BoxColumns(y);
      } else {
        BinomialColumns(y);
      }
      // Row y's original bytes are needed by the rows below it.
      CopyRow(RingRow(y), rows_[y], n_);
      const std::uint32_t rowWeight = WeightInside(k_, static_cast<std::int64_t>(y),
                                                   static_cast<std::int64_t>(height_));
      if (k_.box) BoxWindows();
      if (soft_) {
        Horizontal<true>(rows_[y], rowWeight);
      } else {
        Horizontal<false>(rows_[y], rowWeight);
      }
    }
  }

 private:
  KORVANE_ALWAYS_INLINE std::uint8_t* RingRow(std::size_t y) { return s_.Ring(y % ringRows_); }

  // The original bytes of row `y`, which may already be filtered in place.
  KORVANE_ALWAYS_INLINE const std::uint8_t* Original(std::size_t y, std::size_t current) {
    return y < current ? RingRow(y) : rows_[y];
  }

  KORVANE_ALWAYS_INLINE void BinomialColumns(std::size_t y) {
    std::uint16_t* col = s_.Column();
    const int taps = k_.before + k_.after + 1;
    const std::int64_t top = static_cast<std::int64_t>(y) - k_.before;
    if (top >= 0 && top + taps <= static_cast<std::int64_t>(height_)) {
      const std::uint8_t* r[7];
      for (int t = 0; t < taps; ++t) r[t] = Original(static_cast<std::size_t>(top + t), y);
      if (taps == 3) {
        for (std::size_t i = 0; i < n_; ++i) col[i] = r[0][i] + 2u * r[1][i] + r[2][i];
      } else if (taps == 5) {
        for (std::size_t i = 0; i < n_; ++i)
          col[i] = r[0][i] + 4u * r[1][i] + 6u * r[2][i] + 4u * r[3][i] + r[4][i];
      } else {
        for (std::size_t i = 0; i < n_; ++i)
          col[i] = r[0][i] + 6u * r[1][i] + 15u * r[2][i] + 20u * r[3][i] + 15u * r[4][i] +
                   6u * r[5][i] + r[6][i];
      }
      return;
    }
    std::memset(col, 0, n_ * sizeof(std::uint16_t));
    for (int t = 0; t < taps; ++t) {
      const std::int64_t p = top + t;
      if (p < 0 || p >= static_cast<std::int64_t>(height_)) continue;
      const std::uint8_t* r = Original(static_cast<std::size_t>(p), y);
      const std::uint32_t w = k_.weight[t];
      for (std::size_t i = 0; i < n_; ++i) col[i] += w * r[i];
    }
  }

  // Box columns as running sums: add the row entering the window, drop the
  // one leaving it.
  KORVANE_ALWAYS_INLINE void BoxColumns(std::size_t y) {
    std::uint16_t* col = s_.Column();
    const std::size_t after = static_cast<std::size_t>(k_.after);
    const std::size_t before = static_cast<std::size_t>(k_.before);
    if (y == 0) {
      std::memset(col, 0, n_ * sizeof(std::uint16_t));
      for (std::size_t p = 0; p <= after && p < height_; ++p) {
        const std::uint8_t* r = rows_[p];
        for (std::size_t i = 0; i < n_; ++i) col[i] += r[i];
      }
      return;
    }
    if (y + after < height_) {
      const std::uint8_t* r = rows_[y + after];
      for (std::size_t i = 0; i < n_; ++i) col[i] += r[i];
    }
    if (y >= before + 1) {
      const std::uint8_t* r = RingRow(y - before - 1);
      for (std::size_t i = 0; i < n_; ++i) col[i] -= r[i];
    }
  }

  // window[i] = column sums of bytes i, i + kStep, ..., i + 15 kStep (one
  // channel's 16 columns), by doubling: pairs, fours, eights, sixteens. Every
  // value stays below 16 x 16 x 255 < 2^16.
  KORVANE_ALWAYS_INLINE void BoxWindows() {
    const std::uint16_t* col = s_.Column();
    std::uint16_t* t = s_.Window();
    constexpr std::size_t s = kStep;
    if (n_ < 16 * s) return;
    for (std::size_t i = 0; i + s < n_; ++i) t[i] = static_cast<std::uint16_t>(col[i] + col[i + s]);
    for (std::size_t i = 0; i + 3 * s < n_; ++i) t[i] = static_cast<std::uint16_t>(t[i] + t[i + 2 * s]);
    for (std::size_t i = 0; i + 7 * s < n_; ++i) t[i] = static_cast<std::uint16_t>(t[i] + t[i + 4 * s]);
    for (std::size_t i = 0; i + 15 * s < n_; ++i) t[i] = static_cast<std::uint16_t>(t[i] + t[i + 8 * s]);
  }

  // The weighted row sum at byte i (pixel x), taps inside the row only.
  KORVANE_ALWAYS_INLINE std::uint32_t RowSum(std::size_t i, std::size_t x) const {
    const std::uint16_t* col = s_.Column();
    const std::size_t channel = i - x * kStep;
    // Taps t with 0 <= x - before + t < width.
    const std::size_t before = static_cast<std::size_t>(k_.before);
    const std::size_t taps = before + static_cast<std::size_t>(k_.after) + 1;
    const std::size_t first = x < before ? before - x : 0;
    const std::size_t end = width_ - x + before < taps ? width_ - x + before : taps;
    std::uint32_t sum = 0;
    for (std::size_t t = first; t < end; ++t)
      sum += TapWeight(k_, static_cast<int>(t)) * col[(x - before + t) * kStep + channel];
    return sum;
  }

  template <bool kSoft>
  static KORVANE_ALWAYS_INLINE void Put(std::uint8_t* out, std::uint32_t q) {
    *out = static_cast<std::uint8_t>(kSoft ? (q + *out) >> 1 : q);
  }

  template <bool kSoft>
  KORVANE_ALWAYS_INLINE void Horizontal(std::uint8_t* out, std::uint32_t rowWeight) {
    const std::size_t before = static_cast<std::size_t>(k_.before);
    const std::size_t after = static_cast<std::size_t>(k_.after);
    const std::size_t innerBegin = before * kStep;
    const std::size_t innerEnd = (width_ - after) * kStep;  // width >= window here
    // Border columns: general sums and divisions.
    for (std::size_t x = 0; x < width_; ++x) {
      if (x >= before && x + after < width_) {
        x = width_ - after - 1;  // skip the interior, done below
        continue;
      }
      const std::uint32_t div =
          rowWeight * WeightInside(k_, static_cast<std::int64_t>(x), static_cast<std::int64_t>(width_));
      for (std::size_t c = 0; c < kStep; ++c) {
        const std::size_t i = x * kStep + c;
        Put<kSoft>(out + i, RowSum(i, x) / div);
      }
    }
    // Interior columns: the full window's row sum, divided by a shift in
    // rows whose whole window lies inside the picture, else by the weights
    // inside (the same sums: only the divisor differs).
    if (rowWeight != full_) {
      InteriorDivided<kSoft>(out, innerBegin, innerEnd, rowWeight * full_);
      return;
    }
    InteriorShifted<kSoft>(out, innerBegin, innerEnd);
  }

  // Rows whose window reaches past the top or bottom: the same sums, divided
  // by the weights inside.
  template <bool kSoft>
  KORVANE_ALWAYS_INLINE void InteriorDivided(std::uint8_t* out, std::size_t innerBegin, std::size_t innerEnd,
                                             std::uint32_t div) {
    if (k_.box) {
      // The window of the pixel at byte i starts seven pixels before it.
      const std::uint16_t* t = s_.Window();
      for (std::size_t i = innerBegin; i < innerEnd; ++i) Put<kSoft>(out + i, t[i - innerBegin] / div);
      return;
    }
    const std::uint16_t* c = s_.Column();
    constexpr std::size_t s = kStep;
    if (k_.before == 1) {
      for (std::size_t i = innerBegin; i < innerEnd; ++i)
        Put<kSoft>(out + i, (c[i - s] + 2u * c[i] + c[i + s]) / div);
    } else if (k_.before == 2) {
      for (std::size_t i = innerBegin; i < innerEnd; ++i)
        Put<kSoft>(out + i, (c[i - 2 * s] + 4u * c[i - s] + 6u * c[i] + 4u * c[i + s] + c[i + 2 * s]) / div);
    } else {
      for (std::size_t i = innerBegin; i < innerEnd; ++i) Put<kSoft>(out + i, Sum7(c, i) / div);
    }
  }

  // The seven-tap row sum (up to 64 x 16320: 32 bits). Mirrored taps first:
  // each pair stays below 2^16.
  static KORVANE_ALWAYS_INLINE std::uint32_t Sum7(const std::uint16_t* c, std::size_t i) {
    constexpr std::size_t s = kStep;
    const std::uint32_t p3 = static_cast<std::uint16_t>(c[i - 3 * s] + c[i + 3 * s]);
    const std::uint32_t p2 = static_cast<std::uint16_t>(c[i - 2 * s] + c[i + 2 * s]);
    const std::uint32_t p1 = static_cast<std::uint16_t>(c[i - s] + c[i + s]);
    return p3 + 6u * p2 + 15u * p1 + 20u * c[i];
  }

  // Rows whose whole window lies inside the picture: a shift by each
  // kernel's own constant. The sums of up to five taps (at most 16 x 4080)
  // and the box's window sums fit 16 bits, and are kept there: worked out in
  // 32-bit lanes they took twice the registers, which the 32-bit build,
  // with eight of them, spilled to the stack on every step.
  template <bool kSoft>
  KORVANE_ALWAYS_INLINE void InteriorShifted(std::uint8_t* out, std::size_t innerBegin, std::size_t innerEnd) {
    const std::uint16_t* c = s_.Column();
    constexpr std::size_t s = kStep;
    if (k_.box) {
      const std::uint16_t* t = s_.Window();
      for (std::size_t i = innerBegin; i < innerEnd; ++i)
        Put16<kSoft>(out + i, static_cast<std::uint16_t>(t[i - innerBegin] >> kBox16.shift));
    } else if (k_.before == 1) {
      for (std::size_t i = innerBegin; i < innerEnd; ++i) {
        const auto sum = static_cast<std::uint16_t>(c[i - s] + c[i + s] + 2 * c[i]);
        Put16<kSoft>(out + i, static_cast<std::uint16_t>(sum >> kBinomial3.shift));
      }
    } else if (k_.before == 2) {
      for (std::size_t i = innerBegin; i < innerEnd; ++i) {
        const auto sum = static_cast<std::uint16_t>(c[i - 2 * s] + c[i + 2 * s] + 4 * (c[i - s] + c[i + s]) +
                                                    6 * c[i]);
        Put16<kSoft>(out + i, static_cast<std::uint16_t>(sum >> kBinomial5.shift));
      }
    } else {
      // Seven taps sum to 20 bits. Split each column sum as 16 h + l (h up to
      // 1020, l up to 15): the weighted sums of the h and of the l fit 16
      // bits, and sum >> 12 = (H + (L >> 4)) >> 8 exactly.
      static_assert(kBinomial7.shift == 12, "the split divides by 16 and then by 256");
      const auto high = [c](std::size_t j) { return static_cast<std::uint16_t>(c[j] >> 4); };
      const auto low = [c](std::size_t j) { return static_cast<std::uint16_t>(c[j] & 15); };
      for (std::size_t i = innerBegin; i < innerEnd; ++i) {
        const std::uint16_t h = Taps7(high, i), l = Taps7(low, i);
        Put16<kSoft>(out + i, static_cast<std::uint16_t>(static_cast<std::uint16_t>(h + (l >> 4)) >> 8));
      }
    }
  }

  // The seven-tap weights over parts of the column sums small enough that
  // the total stays in 16 bits.
  template <typename Part>
  static KORVANE_ALWAYS_INLINE std::uint16_t Taps7(const Part& part, std::size_t i) {
    constexpr std::size_t s = kStep;
    return static_cast<std::uint16_t>(part(i - 3 * s) + part(i + 3 * s) + 6 * (part(i - 2 * s) + part(i + 2 * s)) +
                                      15 * (part(i - s) + part(i + s)) + 20 * part(i));
  }

  template <bool kSoft>
  static KORVANE_ALWAYS_INLINE void Put16(std::uint8_t* out, std::uint16_t q) {
    *out = static_cast<std::uint8_t>(kSoft ? static_cast<std::uint16_t>(q + *out) >> 1 : q);
  }

  std::uint8_t* const* rows_;
  std::size_t width_, height_, n_;
  const Kernel& k_;
  bool soft_;
  std::size_t ringRows_;
  Scratch& s_;
  std::uint32_t full_ = 0;
};

KORVANE_ALWAYS_INLINE void BlurLoop(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                    bool singleChannel, const BlurKernel& k, bool soft, BlurScratch& s) {
  if (singleChannel) {
    PlaneFilter<1>(rows, width, height, k, soft, s).Run();
  } else {
    PlaneFilter<3>(rows, width, height, k, soft, s).Run();
  }
}

// One source, compiled for the baseline set and for AVX2.
void BlurRowsPlain(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height, bool singleChannel,
                   const BlurKernel& k, bool soft, BlurScratch& s) {
  BlurLoop(rows, width, height, singleChannel, k, soft, s);
}

#ifdef KORVANE_VECTOR_X86
KORVANE_VECTOR_TARGET void BlurRowsVector(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
                                          bool singleChannel, const BlurKernel& k, bool soft, BlurScratch& s) {
  BlurLoop(rows, width, height, singleChannel, k, soft, s);
}
#endif

simd::Kernel<decltype(BlurRowsPlain)> BlurRows(
    __FILE__,
    {"blur and soft focus", "separable sums in 16-bit lanes, vectorized by the compiler",
     "same source, compiled for AVX2 (its row copies are the row copy's)"},
    BlurRowsPlain, KORVANE_VECTOR_FORM(BlurRowsVector));

// The kernel of `mode` and whether it is a soft focus; nullptr for a mode
// that blurs nothing.
const Kernel* KernelOf(std::int32_t mode, bool* soft) {
  *soft = mode == kBlurSoftFocus || mode == kBlurSuperSoftFocus;
  switch (mode) {
    case kBlurSoftFocus: return &kBinomial7;
    case kBlurSuperSoftFocus: return &kBox16;
    case kBlurLight: return &kBinomial3;
    case kBlurMedium: return &kBinomial5;
    case kBlurStrong: return &kBinomial7;
    default: return nullptr;
  }
}

bool Fits(const BlurScratchRows& s, std::size_t ringRows, std::size_t rowBytes, bool box) {
  return !s.ring.empty() && !s.column.empty() && s.rowBytes == rowBytes && s.ring.height() >= ringRows &&
         (!box || !s.window.empty());
}

bool MakeRows(BlurScratchRows& s, std::size_t ringRows, std::size_t rowBytes, bool box) {
  s.Free();
  const auto bytes = static_cast<std::uint32_t>(rowBytes);
  const bool made = s.ring.Allocate(bytes, static_cast<std::uint32_t>(ringRows), 1) == RowAllocation::kAllocated &&
                    s.column.Allocate(bytes, 1, 2) == RowAllocation::kAllocated &&
                    (!box || s.window.Allocate(bytes, 1, 2) == RowAllocation::kAllocated);
  if (!made) {
    s.Free();
    return false;
  }
  s.rowBytes = rowBytes;
  return true;
}

}  // namespace

bool ApplyBlur(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::int32_t mode, BlurScratchRows& scratch) {
  bool soft = false;
  const Kernel* k = KernelOf(mode, &soft);
  if (k == nullptr) return true;
  const std::uint32_t window = static_cast<std::uint32_t>(k->before + k->after + 1);
  if (width < window || height < window) return true;

  const std::size_t step = singleChannel ? 1 : 3;
  const std::size_t rowBytes = std::size_t{width} * step;
  if (rowBytes > 0x7FFFFFFF / 4) return false;  // column sums must fit one row: no such rows are had
  const std::size_t ringRows = static_cast<std::size_t>(k->before) + 1;
  if (!Fits(scratch, ringRows, rowBytes, k->box) && !MakeRows(scratch, ringRows, rowBytes, k->box)) return false;
  BlurScratch held{scratch};
  BlurRows(rows, width, height, singleChannel, *k, soft, held);
  return true;
}

bool ApplyBlur(std::uint8_t* const* rows, std::uint32_t width, std::uint32_t height,
               bool singleChannel, std::int32_t mode) {
  BlurScratchRows scratch;
  return ApplyBlur(rows, width, height, singleChannel, mode, scratch);
}

std::uint64_t BlurScratchBytes(const BlurScratchRows& kept, std::uint32_t width, bool singleChannel,
                               std::int32_t mode) {
  bool soft = false;
  const Kernel* k = KernelOf(mode, &soft);
  if (k == nullptr) return 0;
  const std::size_t rowBytes = std::size_t{width} * (singleChannel ? 1 : 3);
  if (Fits(kept, static_cast<std::size_t>(k->before) + 1, rowBytes, k->box)) return 0;
  return ImageRowsBytes(width * 3u, 21, 1);
}

}  // namespace korvane
