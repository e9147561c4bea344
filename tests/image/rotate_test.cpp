/*
 * Tests RotateRows on pictures whose pixels are letters, so that each result can be read back and
 * compared as rows of text. LetterPicture builds a picture from text lines and turns it back into
 * text, checking on the way that every colour pixel's channels still belong together. Rotated
 * sizes the target, swapping its sides for quarter turns, and hands RotateRows the source row
 * pointers. One test traces a 3x2 picture through every mode; the other covers a single pixel, a
 * one-pixel strip and the inverse pairs on a 131x70 picture.
 */
#include "image/rotate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/output_settings.h"
#include "support/picture.h"

namespace korvane {
namespace {

// A picture of letters, one letter per pixel: single-channel pixels are the
// letter, colour pixels are (letter, letter + 1, letter + 2) so a channel swap
// would show.
struct LetterPicture : testing::Picture {
  using testing::Picture::Picture;
  // The width comes from the first line, so lines must not be empty and every line must be at
  // least that long.
  static LetterPicture FromText(const std::vector<std::string>& lines, int channels) {
    LetterPicture p(static_cast<int>(lines[0].size()), static_cast<int>(lines.size()), channels);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int k = 0; k < channels; ++k) p.data[y][x * channels + k] = static_cast<std::uint8_t>(lines[y][x] + k);
    return p;
  }
  std::vector<std::string> Text() const {
    std::vector<std::string> out;
    for (const auto& r : data) {
      std::string line;
      for (int x = 0; x < width; ++x) {
        // A colour pixel that is not letter, letter + 1, letter + 2 fails here; the returned text
        // uses channel 0 only.
        for (int k = 1; k < channels; ++k) EXPECT_EQ(r[x * channels + k], r[x * channels] + k);
        line += static_cast<char>(r[x * channels]);
      }
      out.push_back(line);
    }
    return out;
  }
};

LetterPicture Rotated(const LetterPicture& src, int mode) {
  const bool quarter = mode == kRotateClockwise || mode == kRotateCounterClockwise;
  // A quarter turn of a 3x2 picture needs a 2x3 target: "abc", "def" turned clockwise gives "da",
  // "eb", "fc".
  LetterPicture dst(quarter ? src.height : src.width, quarter ? src.width : src.height, src.channels);
  std::vector<const std::uint8_t*> in(src.rows.begin(), src.rows.end());
  RotateRows(mode, src.channels == 1, dst.rows.data(), in.data(), src.width, src.height);
  return dst;
}

TEST(RotateRows, WorkedThreeByTwoExampleInEveryMode) {
  struct Case { int mode; std::vector<std::string> rows; };
  const Case cases[] = {
      {kRotateClockwise, {"da", "eb", "fc"}},
      {kRotateCounterClockwise, {"cf", "be", "ad"}},
      {kRotate180, {"fed", "cba"}},
      {kFlipHorizontal, {"cba", "fed"}},
      {kFlipVertical, {"def", "abc"}},
      {17, {"def", "abc"}},  // an unknown mode flips upside down
  };
  for (int channels : {1, 3}) {
    const LetterPicture src = LetterPicture::FromText({"abc", "def"}, channels);
    for (const Case& c : cases) EXPECT_EQ(Rotated(src, c.mode).Text(), c.rows) << c.mode << "/" << channels;
  }
}

TEST(RotateRows, DegenerateShapesAndInverses) {
  for (int channels : {1, 3}) {
    const LetterPicture one = LetterPicture::FromText({"a"}, channels);
    for (int mode = 1; mode <= 5; ++mode) EXPECT_EQ(Rotated(one, mode).Text(), std::vector<std::string>{"a"});

    // One pixel high, turned clockwise: one pixel wide, leftmost pixel on top.
    const LetterPicture strip = LetterPicture::FromText({"abcd"}, channels);
    EXPECT_EQ(Rotated(strip, kRotateClockwise).Text(), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Larger than one tile, odd sizes, so the tiled turns meet their edges.
    std::vector<std::string> lines;
    for (int y = 0; y < 70; ++y) {
      std::string line;
      // Each character depends on both x and y and stays printable, so any pixel moved to the
      // wrong place changes the text.
      for (int x = 0; x < 131; ++x) line += static_cast<char>('!' + (x * 7 + y * 13) % 90);
      lines.push_back(line);
    }
    const LetterPicture big = LetterPicture::FromText(lines, channels);
    // A quarter turn is undone by the opposite turn, each of the other three modes undoes itself,
    // and two clockwise turns equal one 180 turn.
    EXPECT_EQ(Rotated(Rotated(big, kRotateClockwise), kRotateCounterClockwise).Text(), lines);
    for (int mode : {kRotate180, kFlipHorizontal, kFlipVertical})
      EXPECT_EQ(Rotated(Rotated(big, mode), mode).Text(), lines) << mode;
    const LetterPicture cw = Rotated(big, kRotateClockwise);
    EXPECT_EQ(Rotated(cw, kRotateClockwise).Text(), Rotated(big, kRotate180).Text());
  }
}

}  // namespace
}  // namespace korvane
