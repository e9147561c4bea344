/*
 * Turns an animated PNG whose default image is not the animation's first frame into a standalone
 * PNG of that frame. FindHiddenDefaultsFirstFrame checks the size and catches memory failure
 * around BuildFrame. BuildFrame walks the chunks with ChunkWalk to find IHDR, acTL, the IDATs and
 * then the first fcTL after them. It then writes the signature, an IHDR resized to the frame, the
 * other chunks before the pixels, the frame's fdAT data as one IDAT, and an IEND. Any chunk it
 * cannot read leaves `frame->file` empty and returns true.
 */
#include "pipeline/apng_frame.h"

#include <cstring>
#include <new>

namespace korvane {
namespace {

constexpr std::size_t kSignatureBytes = 8;

// PNG stores its numbers big-endian.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The chunk CRC over the type and the payload, bit by bit: a frame's file
// is small beside decoding it.
std::uint32_t Crc32(const std::uint8_t* type, const std::uint8_t* data, std::size_t size) {
  // The register starts at all ones and is inverted at the end, with the reflected polynomial
  // PNG's CRC-32 uses.
  std::uint32_t crc = 0xFFFFFFFF;
  const auto add = [&](std::uint8_t b) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  };
  for (int i = 0; i < 4; ++i) add(type[i]);
  for (std::size_t i = 0; i < size; ++i) add(data[i]);
  return ~crc;
}

// The length field counts only the payload, not the type or the CRC.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
  PutU32(out, static_cast<std::uint32_t>(size));
  const auto* t = reinterpret_cast<const std::uint8_t*>(type);
  out.insert(out.end(), t, t + 4);
  out.insert(out.end(), data, data + size);
  PutU32(out, Crc32(t, data, size));
}

// `type` points into the file: the length sits four bytes before it and the CRC four bytes past
// the payload, so a chunk can be copied whole from `type - 4`.
struct Chunk {
  const std::uint8_t* type;
  const std::uint8_t* data;
  std::uint32_t size;
  bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The chunks one after another; false at the end or where one does not fit.
struct ChunkWalk {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = kSignatureBytes;

  bool Next(Chunk* chunk) {
    // Every chunk has 12 bytes of framing: length, type and CRC. `at` only moves past chunks that
    // fit and starts at the signature's end, so `size - at` never wraps.
    if (size - at < 12) return false;
    const std::uint32_t length = U32(data + at);
    // Compared against what is left, so that adding a huge length to `at` never overflows.
    if (length > size - at - 12) return false;
    *chunk = {data + at + 4, data + at + 8, length};
    at += 12 + std::size_t{length};
    return true;
  }
};

bool BuildFrame(const std::uint8_t* data, std::size_t size, ApngFirstFrame* frame) {
  ChunkWalk walk{data, size};
  Chunk chunk;
  if (!walk.Next(&chunk) || !chunk.Is("IHDR") || chunk.size != 13) return true;
  const Chunk header = chunk;
  const std::uint32_t canvasWidth = U32(header.data), canvasHeight = U32(header.data + 4);
  bool animated = false;
  std::size_t beforePixels = walk.at;  // the chunks to copy end here
  for (;;) {
    if (!walk.Next(&chunk)) return true;
    if (chunk.Is("fcTL")) return true;  // the default image is the first frame
    if (chunk.Is("acTL")) animated = true;
    if (chunk.Is("IDAT")) break;
    beforePixels = walk.at;
  }
  if (!animated) return true;
  // The first fcTL after the default image's IDATs starts the first frame.
  while (!chunk.Is("fcTL"))
    if (!walk.Next(&chunk) || chunk.Is("IEND")) return true;
  // The frame control: sequence, width, height, x, y, then its timing.
  if (chunk.size != 26) return true;
  const std::uint32_t width = U32(chunk.data + 4), height = U32(chunk.data + 8);
  const std::uint32_t x = U32(chunk.data + 12), y = U32(chunk.data + 16);
  // Written as subtractions so the sums cannot wrap; for example, a canvas 100 wide with x 90 and
  // width 20 fails, because 20 > 10.
  if (width == 0 || height == 0 || x > canvasWidth || width > canvasWidth - x || y > canvasHeight ||
      height > canvasHeight - y)
    return true;

  std::vector<std::uint8_t>& out = frame->file;
  out.assign(data, data + kSignatureBytes);
  std::uint8_t ihdr[13];
  std::memcpy(ihdr, header.data, 13);
  // Only the width and height, the header's first eight bytes, change; depth, colour type and the
  // rest stay.
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  PutChunk(out, "IHDR", ihdr, sizeof ihdr);
  // Bounded at `beforePixels`, so the copy stops before the first IDAT.
  ChunkWalk copy{data, beforePixels};
  copy.Next(&chunk);  // the header, made anew above
  while (copy.Next(&chunk))
    if (!chunk.Is("acTL")) out.insert(out.end(), chunk.type - 4, chunk.data + chunk.size + 4);
  // The frame data: fdAT chunks, each a sequence number and then IDAT's bytes.
  std::vector<std::uint8_t> pixels;
  // The frame's data ends at the next fcTL or IEND.
  while (walk.Next(&chunk) && !chunk.Is("fcTL") && !chunk.Is("IEND"))
    if (chunk.Is("fdAT") && chunk.size >= 4) pixels.insert(pixels.end(), chunk.data + 4, chunk.data + chunk.size);
  // Joined in order, the fdAT payloads form the same data stream that IDAT chunks would carry.
  PutChunk(out, "IDAT", pixels.data(), pixels.size());
  PutChunk(out, "IEND", nullptr, 0);
  frame->x = x;
  frame->y = y;
  frame->canvasWidth = canvasWidth;
  frame->canvasHeight = canvasHeight;
  return true;
}

}  // namespace

bool FindHiddenDefaultsFirstFrame(const std::uint8_t* data, std::size_t size, ApngFirstFrame* frame) {
  // Cleared first, so every early return means "show the default image".
  frame->file.clear();
  if (size < kSignatureBytes) return true;
  try {
    return BuildFrame(data, size, frame);
  } catch (const std::bad_alloc&) {
    // A half-built file is dropped, so a failure leaves the frame empty.
    frame->file.clear();
    return false;
  }
}

}  // namespace korvane
