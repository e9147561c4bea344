// The effects' plain forms (used on processors without the vector
// instructions) give the same bytes as the vector ones.
#include <gtest/gtest.h>

#include <vector>

#include "effects/blur.h"
#include "effects/color_mode.h"
#include "effects/contrast.h"
#include "effects/outline_shadow.h"
#include "effects/simd/kernels.h"
#include "effects/vignette.h"
#include "support/picture.h"
#include "support/vector_forms_switch.h"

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

TEST(VectorForms, PlainFormsGiveTheSameBytes) {
  for (int variant = 0; variant < 30; ++variant)
    for (int ch : {1, 3}) {
      Picture p(37 + variant, 29 + 2 * variant, ch);
      p.FillPhotoLike(std::uint32_t(variant));
      const auto run = [&](bool vectorFormsAllowed) {
        const testing::ScopedVectorForms forms(vectorFormsAllowed);
        return RunAll(p, variant);
      };
      const Picture vector = run(true);
      const Picture plain = run(false);
      ASSERT_TRUE(vector == plain) << "variant " << variant << " ch " << ch;
    }
}

// The comparisons above only mean something if the switch really changes the
// forms the callers reach: every kernel plain for its scope, each back to its
// own form after it.
TEST(VectorForms, SwitchRefillsTheTableForItsScope) {
  const std::vector<simd::KernelState> before = simd::KernelStates();
  {
    const testing::ScopedVectorForms forms(false);
    for (const simd::KernelState& k : simd::KernelStates()) EXPECT_EQ(k.form, simd::Form::kPlain) << k.text.name;
  }
  const std::vector<simd::KernelState> after = simd::KernelStates();
  ASSERT_EQ(after.size(), before.size());
  int vectors = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].form, before[i].form) << after[i].text.name;
    EXPECT_EQ(after[i].form, simd::FormOf(after[i].reason)) << after[i].text.name;
    vectors += after[i].form == simd::Form::kVector;
  }
  if (vectors == 0) GTEST_SKIP() << "this processor runs the plain forms only";
}

}  // namespace
}  // namespace korvane
