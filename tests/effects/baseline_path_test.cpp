// The effects' baseline loops (used on processors without the wide
// instruction set) give the same bytes as the wide ones.
#include <gtest/gtest.h>

#include "effects/blur.h"
#include "effects/color_mode.h"
#include "effects/contrast.h"
#include "effects/kernel_paths.h"
#include "effects/outline_shadow.h"
#include "effects/vignette.h"
#include "support/picture.h"
#include "support/wide_path_switch.h"

namespace korvane {
namespace {

using testing::Picture;

Picture RunAll(Picture p, int variant) {
  const auto w = std::uint32_t(p.width), h = std::uint32_t(p.height);
  const bool single = p.channels == 1;
  if (!single) ApplyColorMode(p.Rows(), w, h, 1 + variant % 15, 0x4080C0);
  ApplyContrast(p.Rows(), w, h, single, variant % 8);
  ApplyBlur(p.Rows(), w, h, single, variant % 6);
  OutlineShadowSettings s;
  s.background = variant % 3;
  s.outlineGrouping = variant % 2;
  s.shadowSmoothing = (variant / 2) % 2;
  s.shadowLevel = 120;
  OutlineShadowWorkspace ws;
  PrepareOutlineShadow(p.Rows(), w, h, single, false, s, ws);
  ApplyOutlineShadow(p.Rows(), w, h, single, false, s, ws);
  ApplyVignette(p.Rows(), w, h, single, 0x305070, variant % 3, variant % 3);
  return p;
}

TEST(WidePath, BaselineLoopsGiveTheSameBytes) {
  for (int variant = 0; variant < 30; ++variant)
    for (int ch : {1, 3}) {
      Picture p(37 + variant, 29 + 2 * variant, ch);
      p.FillPhotoLike(std::uint32_t(variant));
      const auto run = [&](bool widePathAllowed) {
        const testing::ScopedWidePath widePath(widePathAllowed);
        return RunAll(p, variant);
      };
      const Picture wide = run(true);
      const Picture plain = run(false);
      ASSERT_TRUE(wide == plain) << "variant " << variant << " ch " << ch;
    }
}

// The comparisons above only mean something if the switch really changes the
// loops that run: off for its scope, back on after it where the processor
// has the wide instructions.
TEST(WidePath, SwitchTurnsTheWideFormsOffForItsScope) {
  const bool wideHere = UseWide();
  {
    const testing::ScopedWidePath widePath(false);
    EXPECT_FALSE(UseWide());
  }
  EXPECT_EQ(UseWide(), wideHere);
  if (!wideHere) GTEST_SKIP() << "this processor runs the plain forms only";
}

}  // namespace
}  // namespace korvane
