/*
 * Runs the sample through the effect chain and the turn for the live preview. FilterPreviewBits
 * copies the source into the target with each pixel's first and third bytes exchanged. It points
 * row pointers at that copy, top row first, and lets the chain and then RotateInPlace work through
 * them. Last, it exchanges the bytes back.
 */
#include "preview/preview_filter.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "image/rotate.h"

namespace korvane {
namespace {

// Exchanges the first and third byte of every pixel (B,G,R <-> R,G,B).
void SwapRedBlue(std::uint8_t* bytes, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, bytes += 3) {
    const std::uint8_t first = bytes[0];
    bytes[0] = bytes[2];
    bytes[2] = first;
  }
}

// Copies and swaps in one pass. Target and source must not overlap, because target[0] is written
// before source[0] is read.
void CopySwapped(std::uint8_t* target, const std::uint8_t* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, target += 3, source += 3) {
    target[0] = source[2];
    target[1] = source[1];
    target[2] = source[0];
  }
}

// Turns or flips the picture in `rows` through a copy of it. Nothing
// happens when the copy cannot be made.
void RotateInPlace(int mode, bool singleChannel, std::uint8_t* const* rows, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (singleChannel ? 1 : 3);
  // RotateRows writes through `rows` while reading from `copy`, so the source rows must be a
  // separate snapshot.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[rowBytes * height]);
  std::unique_ptr<const std::uint8_t*[]> copy(new (std::nothrow) const std::uint8_t*[height]);
  if (!block || !copy) return;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = block.get() + rowBytes * y;
    std::memcpy(row, rows[y], rowBytes);
    copy[y] = row;
  }
  RotateRows(mode, singleChannel, rows, copy.get(), width, height);
}

}  // namespace

bool PreviewSettingsChanged(const OutputSettings& current, const OutputSettings& last) {
  return EffectOptionsDiffer(current, last) || current.rotation != last.rotation;
}

bool FilterPreviewBits(int height, const std::uint8_t* source, std::uint8_t* target, int width,
                       const OutputSettings& settings, EffectChain& chain, std::uint32_t randomSeed) {
  if (width <= 0 || height <= 0) return true;
  const bool singleChannel = settings.colorMode == kColorGrayscale;
  const int bytesPerPixel = singleChannel ? 1 : 3;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (singleChannel)
    std::memcpy(target, source, pixels);
  else
    CopySwapped(target, source, pixels);

  // Row 0 on top: the buffer holds the bottom row first.
  std::unique_ptr<std::uint8_t*[]> rows(new (std::nothrow) std::uint8_t*[height]);
  bool whole = rows != nullptr;
  if (rows) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    // For height 3, rows[0] points at buffer row 2, which is the picture's top.
    for (int i = 0; i < height; ++i) rows[i] = target + rowBytes * (height - 1 - i);
    whole = chain.Run(rows.get(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      singleChannel, settings, randomSeed);
    const int turn = settings.rotation;
    const bool quarterTurn = turn == kRotateClockwise || turn == kRotateCounterClockwise;
    // A quarter turn swaps the sides, which only a square buffer can hold in place. On a 4x3
    // picture it is skipped, while a 180° turn and the flips still run.
    if (whole && turn != kRotateNone && (!quarterTurn || width == height))
      RotateInPlace(turn, singleChannel, rows.get(), width, height);
  }
  // Grey pixels are one byte each and need no swap back.
  if (!singleChannel) SwapRedBlue(target, pixels);
  return whole;
}

}  // namespace korvane
