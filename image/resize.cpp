#include "image/resize.h"

#include <zimg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace korvane {
namespace {

// The filter: Lanczos with 3 lobes, widened by the library to the scale when
// shrinking. Against Lanczos-3 and Lanczos-4 resizes of the full decode,
// Lanczos-4 and Spline-64 each come closest only to their own kind (the two
// references differ by 51-58 dB on the sample photos) at the same cost.
constexpr zimg_resample_filter_e kFilter = ZIMG_RESIZE_LANCZOS;
constexpr double kFilterTaps = 3;

// The DCT scaling: in quarters only, and keeping three times the target's
// pixels. Measured on the sample photos at long edges 150 to 2560 against a
// Lanczos-3 resize of the full decode: libjpeg's 1/8, 3/8, 5/8 and 7/8
// scalings lose 2-6 dB to the even ones at the same margin, and a margin
// under 3 loses up to 7 dB to the full decode; with these two rules every
// case scores above vipsthumbnail's, which decodes at full size up to 4x.
constexpr int kEighthsStep = 2;
constexpr std::uint32_t kMargin = 3;

// The library's planes start and step on this boundary (64 covers its widest
// vector path).
constexpr std::size_t kAlign = 64;

std::size_t AlignUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// One resize's graph and the sizes of what it works in: the temporary
// buffer, then a ring of `inRows` rows per plane for the source and one of
// `outRows` for the target.
struct Plan {
  zimg_filter_graph* graph = nullptr;
  std::size_t tmpBytes = 0;
  unsigned inRows = 0;
  unsigned outRows = 0;
  unsigned inMask = 0;
  unsigned outMask = 0;
  std::size_t inStride = 0;
  std::size_t outStride = 0;

  Plan() = default;
  ~Plan() { zimg_filter_graph_free(graph); }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  std::uint64_t InBytes(int channels) const { return std::uint64_t(channels) * inRows * inStride; }
  std::uint64_t OutBytes(int channels) const { return std::uint64_t(channels) * outRows * outStride; }
  // With room to align the block and the rings within it.
  std::uint64_t ScratchBytes(int channels) const {
    return std::uint64_t{tmpBytes} + InBytes(channels) + OutBytes(channels) + 2 * kAlign;
  }
};

void SetFormat(zimg_image_format& format, std::uint32_t width, std::uint32_t height, int channels) {
  zimg_image_format_default(&format, ZIMG_API_VERSION);
  format.width = width;
  format.height = height;
  format.pixel_type = ZIMG_PIXEL_BYTE;
  format.color_family = channels == 3 ? ZIMG_COLOR_RGB : ZIMG_COLOR_GREY;
  format.pixel_range = ZIMG_RANGE_FULL;
}

// Builds the graph; false when the library refuses the sizes or has no memory.
bool BuildPlan(std::uint32_t width, std::uint32_t height, std::uint32_t targetWidth, std::uint32_t targetHeight,
              int channels, Plan& plan) {
  if (width == 0 || height == 0 || targetWidth == 0 || targetHeight == 0 || (channels != 1 && channels != 3))
    return false;
  zimg_image_format source;
  zimg_image_format target;
  SetFormat(source, width, height, channels);
  SetFormat(target, targetWidth, targetHeight, channels);
  zimg_graph_builder_params params;
  zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
  params.resample_filter = kFilter;
  params.filter_param_a = kFilterTaps;
  params.dither_type = ZIMG_DITHER_NONE;  // rounded: the same bytes every run
  plan.graph = zimg_filter_graph_build(&source, &target, &params);
  if (plan.graph == nullptr) return false;
  unsigned inRows = 0;
  unsigned outRows = 0;
  if (zimg_filter_graph_get_tmp_size(plan.graph, &plan.tmpBytes) != ZIMG_ERROR_SUCCESS ||
      zimg_filter_graph_get_input_buffering(plan.graph, &inRows) != ZIMG_ERROR_SUCCESS ||
      zimg_filter_graph_get_output_buffering(plan.graph, &outRows) != ZIMG_ERROR_SUCCESS)
    return false;
  // A ring holds a power of two of rows, or the whole plane.
  plan.inMask = zimg_select_buffer_mask(inRows);
  plan.outMask = zimg_select_buffer_mask(outRows);
  plan.inRows = plan.inMask == ZIMG_BUFFER_MAX ? height : plan.inMask + 1;
  plan.outRows = plan.outMask == ZIMG_BUFFER_MAX ? targetHeight : plan.outMask + 1;
  plan.inStride = AlignUp(width);
  plan.outStride = AlignUp(targetWidth);
  return true;
}

// Building a graph costs tens of milliseconds for a photo (its filter
// coefficients), as much as a tenth of the resize: each thread keeps the last
// two, so that the budget's ResizeScratchBytes and the Resize that follows
// share one, a batch of photos of one size keeps using it, and a conversion
// that asks the scratch of a second resize (a file-size limit's smaller
// pictures) does not push the first one out before it runs.
struct PlanKey {
  std::uint32_t width, height, targetWidth, targetHeight;
  int channels;
  bool operator==(const PlanKey& o) const {
    return width == o.width && height == o.height && targetWidth == o.targetWidth &&
           targetHeight == o.targetHeight && channels == o.channels;
  }
};

struct CachedPlan {
  PlanKey key{};
  std::unique_ptr<Plan> plan;
};

// The plan for these sizes, or null when it cannot be built. The one found
// or built goes first; a new one takes the place of the one used longer ago.
const Plan* FindPlan(const PlanKey& key) {
  thread_local CachedPlan cached[2];
  if (!(cached[0].plan && cached[0].key == key)) {
    std::swap(cached[0], cached[1]);
    if (!(cached[0].plan && cached[0].key == key)) {
      cached[0].plan.reset();
      std::unique_ptr<Plan> plan(new (std::nothrow) Plan);
      if (!plan || !BuildPlan(key.width, key.height, key.targetWidth, key.targetHeight, key.channels, *plan))
        return nullptr;
      cached[0].key = key;
      cached[0].plan = std::move(plan);
    }
  }
  return cached[0].plan.get();
}

// The callers' rows and the library's planes, for the callbacks that move
// pixels between the two: packed rows are split into planes on the way in
// and woven back on the way out.
struct Rings {
  const std::uint8_t* const* source;
  std::uint8_t* const* target;
  int channels;
  zimg_image_buffer in;
  zimg_image_buffer out;
};

std::uint8_t* RowOf(const zimg_image_buffer& buffer, int plane, unsigned i) {
  auto* base = static_cast<std::uint8_t*>(buffer.plane[plane].data);
  return base + static_cast<std::ptrdiff_t>(i & buffer.plane[plane].mask) * buffer.plane[plane].stride;
}

// The library works on planes only. Splitting a byte at a time took about
// half the resize of a 20-megapixel photo, so the split and the weave go four
// pixels at a time: three 32-bit words of packed samples to one word of each
// plane and back. Little-endian, as both builds are.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words below are little-endian");

std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t Byte(std::uint32_t word, int i) { return (word >> (8 * i)) & 0xFF; }

int Unpack(void* user, unsigned i, unsigned left, unsigned right) {
  const Rings& rings = *static_cast<const Rings*>(user);
  const std::uint8_t* row = rings.source[i];
  if (rings.channels == 1) {
    std::memcpy(RowOf(rings.in, 0, i) + left, row + left, right - left);
    return 0;
  }
  std::uint8_t* r = RowOf(rings.in, 0, i);
  std::uint8_t* g = RowOf(rings.in, 1, i);
  std::uint8_t* b = RowOf(rings.in, 2, i);
  unsigned x = left;
  for (; x + 4 <= right; x += 4) {
    // r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3
    const std::uint32_t w0 = Load(row + 3 * x), w1 = Load(row + 3 * x + 4), w2 = Load(row + 3 * x + 8);
    Store(r + x, Byte(w0, 0) | Byte(w0, 3) << 8 | Byte(w1, 2) << 16 | Byte(w2, 1) << 24);
    Store(g + x, Byte(w0, 1) | Byte(w1, 0) << 8 | Byte(w1, 3) << 16 | Byte(w2, 2) << 24);
    Store(b + x, Byte(w0, 2) | Byte(w1, 1) << 8 | Byte(w2, 0) << 16 | Byte(w2, 3) << 24);
  }
  for (; x < right; ++x) {
    r[x] = row[3 * x];
    g[x] = row[3 * x + 1];
    b[x] = row[3 * x + 2];
  }
  return 0;
}

int Pack(void* user, unsigned i, unsigned left, unsigned right) {
  const Rings& rings = *static_cast<const Rings*>(user);
  std::uint8_t* row = rings.target[i];
  if (rings.channels == 1) {
    std::memcpy(row + left, RowOf(rings.out, 0, i) + left, right - left);
    return 0;
  }
  const std::uint8_t* r = RowOf(rings.out, 0, i);
  const std::uint8_t* g = RowOf(rings.out, 1, i);
  const std::uint8_t* b = RowOf(rings.out, 2, i);
  unsigned x = left;
  for (; x + 4 <= right; x += 4) {
    const std::uint32_t wr = Load(r + x), wg = Load(g + x), wb = Load(b + x);
    Store(row + 3 * x, Byte(wr, 0) | Byte(wg, 0) << 8 | Byte(wb, 0) << 16 | Byte(wr, 1) << 24);
    Store(row + 3 * x + 4, Byte(wg, 1) | Byte(wb, 1) << 8 | Byte(wr, 2) << 16 | Byte(wg, 2) << 24);
    Store(row + 3 * x + 8, Byte(wb, 2) | Byte(wr, 3) << 8 | Byte(wg, 3) << 16 | Byte(wb, 3) << 24);
  }
  for (; x < right; ++x) {
    row[3 * x] = r[x];
    row[3 * x + 1] = g[x];
    row[3 * x + 2] = b[x];
  }
  return 0;
}

void SetPlanes(zimg_image_buffer& buffer, std::uint8_t* data, int channels, unsigned rows, unsigned mask,
               std::size_t stride) {
  std::memset(&buffer, 0, sizeof buffer);
  buffer.version = ZIMG_API_VERSION;
  for (int p = 0; p < channels; ++p) {
    buffer.plane[p].data = data + std::size_t(p) * rows * stride;
    buffer.plane[p].stride = static_cast<std::ptrdiff_t>(stride);
    buffer.plane[p].mask = mask;
  }
}

}  // namespace

int ShrinkOnLoadEighths(std::uint32_t side, std::uint32_t targetSide) {
  for (int m = kEighthsStep; m < 8; m += kEighthsStep) {
    // libjpeg's scaled side: ceil(side * M / 8).
    const std::uint64_t scaled = (std::uint64_t{side} * m + 7) / 8;
    if (scaled >= std::uint64_t{targetSide} * kMargin) return m;
  }
  return 8;
}

std::uint64_t ResizeScratchBytes(std::uint32_t width, std::uint32_t height, std::uint32_t targetWidth,
                                 std::uint32_t targetHeight, int channels) {
  const Plan* plan = FindPlan({width, height, targetWidth, targetHeight, channels});
  return plan != nullptr ? plan->ScratchBytes(channels) : 0;
}

bool Resize(const std::uint8_t* const* source, std::uint32_t width, std::uint32_t height, int channels,
            std::uint8_t* const* target, std::uint32_t targetWidth, std::uint32_t targetHeight) {
  // 1. The graph for this pair of sizes.
  const Plan* found = FindPlan({width, height, targetWidth, targetHeight, channels});
  if (found == nullptr) return false;
  const Plan& plan = *found;

  // 2. One block for the temporary buffer and both rings.
  if (plan.ScratchBytes(channels) > SIZE_MAX) return false;
  const std::size_t tmpBytes = AlignUp(plan.tmpBytes);
  const auto inBytes = static_cast<std::size_t>(plan.InBytes(channels));
  const std::size_t total = tmpBytes + inBytes + static_cast<std::size_t>(plan.OutBytes(channels));
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[total + kAlign]);
  if (!block) return false;
  std::uint8_t* bytes = block.get() + (kAlign - reinterpret_cast<std::uintptr_t>(block.get()) % kAlign) % kAlign;

  // 3. The rings, filled from the source rows and emptied into the target
  //    rows by the callbacks as the graph goes down the picture.
  Rings rings{source, target, channels, {}, {}};
  SetPlanes(rings.in, bytes + tmpBytes, channels, plan.inRows, plan.inMask, plan.inStride);
  SetPlanes(rings.out, bytes + tmpBytes + inBytes, channels, plan.outRows, plan.outMask, plan.outStride);
  zimg_image_buffer_const in;
  std::memcpy(&in, &rings.in, sizeof in);
  return zimg_filter_graph_process(plan.graph, &in, &rings.out, bytes, Unpack, &rings, Pack, &rings) ==
         ZIMG_ERROR_SUCCESS;
}

}  // namespace korvane
