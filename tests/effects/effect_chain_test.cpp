/*
 * Checks EffectChain against the effects called one by one, and checks what the chain reports
 * about itself. Run is compared with a hand-written sequence of effect calls.
 * EffectChainChangesPicture must predict whether Run alters a picture, and ScratchBytes must cover
 * the budget Run needs over two pictures while the chain keeps its mask. Run's result must show
 * when an effect went without its scratch, and out-of-range option values must not crash or reach
 * outside the picture.
 */
#include "effects/effect_chain.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "effects/blur.h"
#include "effects/color_mode.h"
#include "effects/contrast.h"
#include "effects/outline_shadow.h"
#include "effects/vignette.h"
#include "support/image_budget.h"
#include "support/picture.h"

namespace korvane {
namespace {

using testing::Picture;

TEST(EffectChain, RunsTheEffectsInTheirOrder) {
  // Turns on every stage, so the order in which Run calls them shows in the bytes.
  OutputSettings s;
  s.colorMode = kColorSepia2;
  s.contrast = kContrastLevel3;
  s.blur = kBlurMedium;
  s.specialEffect = kEffectOutlineShadow;
  s.outlineShadow.background = kFillCustom;
  s.outlineShadow.backgroundRgb = 0x80FF40;
  s.outlineShadow.outlineBeforeBlur = 0;
  s.vignetteOn = 1;
  s.vignetteShape = kShapeInnerEllipse;
  for (int ch : {1, 3}) {
    Picture p(41, 23, ch);
    p.FillPhotoLike(9);
    Picture want = p;
    const auto w = std::uint32_t(p.width), h = std::uint32_t(p.height);
    const bool single = ch == 1;
    // The expected order: colour mode (for colour pictures only), contrast, the outline and shadow
    // preparation, blur, then the outline and shadow itself, and the vignette last.
    if (!single) ApplyColorMode(want.Rows(), w, h, s.colorMode, s.monoColor);
    ApplyContrast(want.Rows(), w, h, single, s.contrast);
    OutlineShadowWorkspace ws;
    PrepareOutlineShadow(want.Rows(), w, h, single, true, s.outlineShadow, ws);
    ApplyBlur(want.Rows(), w, h, single, s.blur);
    ApplyOutlineShadow(want.Rows(), w, h, single, true, s.outlineShadow, ws);
    ApplyVignette(want.Rows(), w, h, single, s.vignetteRgb, s.vignetteShape, s.vignetteThickness);

    // A fresh chain for each channel count, so nothing kept from the grey run reaches the colour
    // one.
    EffectChain chain;
    chain.Run(p.Rows(), w, h, single, s, 1);
    EXPECT_TRUE(p == want) << ch;
  }
  // Initial options leave the picture as decoded; a grey picture ignores the
  // colour mode.
  Picture q(17, 9, 1);
  q.FillPhotoLike(2);
  const Picture before = q;
  // Only the colour mode is changed from the initial options.
  OutputSettings neutral;
  neutral.colorMode = kColorNegative;
  EffectChain chain;
  chain.Run(q.Rows(), std::uint32_t(q.width), std::uint32_t(q.height), true, neutral, 2);
  EXPECT_TRUE(q == before);
}

// A photo-like picture within 40..200, so that even the automatic contrast
// has something to stretch.
Picture Narrowed(int channels) {
  Picture p(41, 23, channels);
  p.FillPhotoLike(11);
  for (auto& row : p.data)
    for (auto& v : row) v = static_cast<std::uint8_t>(40 + v * 160 / 255);
  return p;
}

// What the chain says of an option set agrees with what it does: it
// changes the picture exactly when EffectChainChangesPicture says so.
TEST(EffectChain, ChangesThePictureExactlyWhenItSaysSo) {
  struct Case {
    const char* what;
    std::function<void(OutputSettings&)> set;
  };
  // Mixes options that plainly change the picture with ones set but inert, such as a vignette
  // colour with the vignette off, and unknown values, for which the prediction must still match
  // Run.
  const Case cases[] = {
      {"the initial options", [](OutputSettings&) {}},
      {"sepia (a grey picture keeps its levels)", [](OutputSettings& s) { s.colorMode = kColorSepia2; }},
      {"grayscale mode on decoded rows", [](OutputSettings& s) { s.colorMode = kColorGrayscale; }},
      {"an unknown colour mode", [](OutputSettings& s) { s.colorMode = 40; }},
      {"automatic contrast", [](OutputSettings& s) { s.contrast = kContrastAuto; }},
      {"soft focus", [](OutputSettings& s) { s.blur = kBlurSoftFocus; }},
      {"an unknown blur", [](OutputSettings& s) { s.blur = 9; }},
      {"outline and shadow", [](OutputSettings& s) { s.specialEffect = kEffectOutlineShadow; }},
      {"outline and shadow with nothing to paint",
       [](OutputSettings& s) {
         s.specialEffect = kEffectOutlineShadow;
         s.outlineShadow.outline = s.outlineShadow.shadow = kFillOriginal;
       }},
      {"a shadow in the colour of no outline",
       [](OutputSettings& s) {
         s.specialEffect = kEffectOutlineShadow;
         s.outlineShadow.outline = kFillOriginal;
         s.outlineShadow.shadowTakesOutlineColor = 1;
       }},
      {"a background fill alone",
       [](OutputSettings& s) {
         s.specialEffect = kEffectOutlineShadow;
         s.outlineShadow.background = kFillRandomVivid;
         s.outlineShadow.outline = s.outlineShadow.shadow = kFillOriginal;
       }},
      {"an unknown special effect", [](OutputSettings& s) { s.specialEffect = 7; }},
      {"a vignette", [](OutputSettings& s) { s.vignetteOn = 1; }},
      {"a vignette of unknown shape",
       [](OutputSettings& s) {
         s.vignetteOn = 1;
         s.vignetteShape = 5;
       }},
      {"a vignette colour without a vignette", [](OutputSettings& s) { s.vignetteRgb = 0x102030; }},
  };
  // Each case runs on grey and colour pictures, with a fresh chain and fresh settings each time.
  for (const Case& c : cases)
    for (int ch : {1, 3}) {
      OutputSettings s;
      c.set(s);
      const Picture before = Narrowed(ch);
      Picture p = before;
      EffectChain chain;
      chain.Run(p.Rows(), std::uint32_t(p.width), std::uint32_t(p.height), ch == 1, s, 0x2B);
      EXPECT_EQ(EffectChainChangesPicture(s, ch == 1), !(p == before)) << c.what << ", " << ch << " channel(s)";
    }
}

// Run never needs more of the picture budget than ScratchBytes said (an
// effect without its scratch would leave the picture as it was), and what
// the chain keeps counts once: the mask stays for the next picture.
TEST(EffectChain, ScratchBytesCoverWhatRunTakesAndWhatTheChainKeeps) {
  // Turns on every effect; the grey variant then changes the blur, the smoothing and the vignette
  // shape, so a second set of scratch sizes is checked.
  OutputSettings every;
  every.colorMode = kColorVivid1;
  every.contrast = kContrastLevel2;
  every.blur = kBlurSuperSoftFocus;
  every.specialEffect = kEffectOutlineShadow;
  every.outlineShadow.shadowGrouping = 1;  // both layers' planes of their own
  every.outlineShadow.shadowBeforeBlur = 0;
  every.vignetteOn = 1;
  OutputSettings grey = every;
  grey.blur = kBlurStrong;
  grey.outlineShadow.outlineSmoothing = 0;
  grey.vignetteShape = kShapeOuterEllipse;
  for (const OutputSettings& s : {every, grey})
    for (int ch : {1, 3}) {
      const std::string what = std::to_string(s.blur) + ", " + std::to_string(ch) + " channel(s)";
      const bool single = ch == 1;
      const Picture source = Narrowed(ch);
      const auto w = std::uint32_t(source.width), h = std::uint32_t(source.height);
      Picture want = source;
      // Run with no budget limit gives the bytes the limited runs must match.
      EffectChain unlimited;
      unlimited.Run(want.Rows(), w, h, single, s, 5);

      EffectChain chain;
      // The estimate before the chain keeps anything, the figure the later checks compare with.
      const std::uint64_t first = chain.ScratchBytes(w, h, single, s);
      OutputSettings noVignette = s;
      noVignette.vignetteOn = 0;
      for (int picture = 0; picture < 2; ++picture) {
        Picture p = source;
        {
          // The budget allows exactly what is in use plus the estimate, so Run must fit within its
          // own figure.
          const testing::ScopedImageBudget budget(ImageBytesInUse() + chain.ScratchBytes(w, h, single, s));
          EXPECT_TRUE(chain.Run(p.Rows(), w, h, single, s, 5)) << what;
        }
        EXPECT_TRUE(p == want) << what << ", picture " << picture;
        // After the per-picture scratch is released, the estimate with the vignette equals the one
        // without it, so the kept mask is not counted a second time.
        chain.ReleasePictureScratch();
        EXPECT_EQ(chain.ScratchBytes(w, h, single, s), chain.ScratchBytes(w, h, single, noVignette)) << what;
      }
      // After two pictures the kept mask makes the estimate smaller than the first one.
      EXPECT_LT(chain.ScratchBytes(w, h, single, s), first) << what;
      OutputSettings thicker = s;
      thicker.vignetteThickness = kThicknessThick;
      // A different thickness is estimated at the full first figure, with the kept mask not
      // counted for it.
      EXPECT_EQ(chain.ScratchBytes(w, h, single, thicker), first) << what;
      // Dropping what the chain keeps brings the estimate back to the first figure.
      chain.ReleaseKept();
      EXPECT_EQ(chain.ScratchBytes(w, h, single, s), first) << what;
    }
}

// With no room left in the budget, the effects that need scratch make Run
// say so; those that need none still run.
TEST(EffectChain, RunSaysWhenAnEffectCouldNotHaveItsScratch) {
  struct Case {
    const char* what;
    void (*turnOn)(OutputSettings& s);
    // Run's expected result with no room left: colour and contrast alone still report success, the
    // others report false.
    bool whole;
  };
  const Case cases[] = {
      {"colour and contrast", [](OutputSettings& s) { s.colorMode = kColorSepia2, s.contrast = kContrastLevel3; },
       true},
      {"blur", [](OutputSettings& s) { s.blur = kBlurMedium; }, false},
      {"outline and shadow", [](OutputSettings& s) { s.specialEffect = kEffectOutlineShadow; }, false},
      {"vignette", [](OutputSettings& s) { s.vignetteOn = 1; }, false},
  };
  for (const Case& c : cases)
    for (int ch : {1, 3}) {
      OutputSettings s;
      c.turnOn(s);
      Picture p(41, 23, ch);
      p.FillPhotoLike(3);
      const auto w = std::uint32_t(p.width), h = std::uint32_t(p.height);
      // Each case must change the picture, so a false from Run cannot stem from there being
      // nothing to do.
      ASSERT_TRUE(EffectChainChangesPicture(s, ch == 1)) << c.what;
      EffectChain chain;
      // A budget equal to what is already in use leaves no room for any scratch.
      const testing::ScopedImageBudget full(ImageBytesInUse());
      EXPECT_EQ(chain.Run(p.Rows(), w, h, ch == 1, s, 1), c.whole) << c.what << ", " << ch << " channel(s)";
    }
}

// Values no valid settings hold: nothing may be read or written outside the
// picture (the sanitizers watch), and nothing may crash.
TEST(EffectChain, OutOfRangeOptionsStayInsideThePicture) {
  // Values on both sides of the valid ranges, including the extremes of int.
  const int odd[] = {INT_MIN, -1, 6, 17, 99, INT_MAX};
  for (int v : odd)
    for (int ch : {1, 3}) {
      OutputSettings s;
      s.colorMode = v;
      s.contrast = v;
      s.blur = v;
      s.vignetteOn = 1;
      s.vignetteShape = v == 6 ? kShapeOuterEllipse : v;
      s.vignetteThickness = v;
      s.specialEffect = kEffectOutlineShadow;
      s.outlineShadow.background = v;
      s.outlineShadow.outline = v;
      s.outlineShadow.shadow = v;
      s.outlineShadow.outlineLevel = v;
      s.outlineShadow.shadowLevel = v;
      // Grouping and smoothing get bytes other than 0 and 1.
      s.outlineShadow.outlineGrouping = 0xFF;
      s.outlineShadow.shadowSmoothing = 0x80;
      Picture p(19, 13, ch);
      p.FillPhotoLike(3);
      EffectChain chain;
      // The last argument takes the odd value cast to unsigned, so INT_MIN and -1 become large
      // numbers.
      chain.Run(p.Rows(), std::uint32_t(p.width), std::uint32_t(p.height), ch == 1, s, static_cast<std::uint32_t>(v));
      EXPECT_EQ(p.data.size(), 13u);
    }
}

}  // namespace
}  // namespace korvane
