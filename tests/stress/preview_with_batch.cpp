// For ThreadSanitizer: the live preview's filter chain, a vignette always on,
// runs on this thread while a batch converts four files at a time with the
// same effects, each worker blending vignettes of another picture size, and
// the interface side changes the shared options between renderings, as the
// program allows. Any data race is ThreadSanitizer's report and exit status.
// Usage: preview_with_batch [FILES]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "batch/batch_worker.h"
#include "platform/shell.h"
#include "preview/preview_filter.h"
#include "settings/number_text.h"
#include "support/jpeg_fixtures.h"

namespace korvane {
namespace {

class QuietHost : public BatchHost {
 public:
  explicit QuietHost(std::u16string folder) : folder_(std::move(folder)) {}
  std::u16string AppFolder() override { return folder_; }
  void ShowSummary(const std::u16string&) override {}
  void ShowIndex(const std::u16string&) override {}
  void ShowTotal(const std::u16string&) override {}
  void ShowFileName(const std::u16string&) override {}
  void ShowError(const std::u16string&) override {}
  void OpenFolder(const std::u16string&) override {}
  void Beep() override {}
  void Finished() override {}

 private:
  std::u16string folder_;
};

// The settings of rendering `i`: every colour mode, blur, vignette shape and
// the special effect come round.
OutputSettings Variant(int i) {
  OutputSettings s;
  s.colorMode = i % kColorModeCount;
  s.contrast = i % kContrastModeCount;
  s.blur = i % kBlurModeCount;
  s.rotation = i % kRotationModeCount;
  s.vignetteOn = 1;
  s.vignetteShape = i % kVignetteShapeCount;
  s.vignetteThickness = (i / 3) % kVignetteThicknessCount;
  s.vignetteRgb = 0x102030u * static_cast<unsigned>(i % 7);
  s.specialEffect = i % 2;
  return s;
}

// The batch's options: full size, the special effect and a vignette always on.
OutputSettings BatchVariant(int i) {
  OutputSettings s = Variant(i);
  s.scale = 0;
  s.specialEffect = kEffectOutlineShadow;
  s.vignetteOn = 1;
  return s;
}

int Run(int files) {
  testing::ScratchFolder scratch;
  // Four sizes, so that workers side by side blend masks of different sizes.
  const int sizes[4][2] = {{220, 165}, {301, 200}, {160, 240}, {257, 257}};
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (const auto& size : sizes) {
    testing::FixtureOptions o;
    o.width = size[0];
    o.height = size[1];
    jpegs.push_back(testing::MakeJpeg(o));
  }
  std::vector<std::u16string> paths;
  for (int i = 0; i < files; ++i) {
    paths.push_back(scratch.File(u"photo_" + DecimalText(i) + u".jpg"));
    if (!testing::WriteBytes(paths.back(), jpegs[static_cast<std::size_t>(i) % 4])) return 2;
  }

  OutputSettings settings = BatchVariant(1);
  QuietHost host(scratch.path());
  BatchWorker worker(DropList::FromPaths(paths), settings, host, 4);
  if (!worker.Start()) return 2;

  // The 220 x 220 sample as the preview holds it, filtered until the batch ends.
  const int side = 220;
  std::vector<std::uint8_t> sample(std::size_t(side) * side * 3);
  for (std::size_t k = 0; k < sample.size(); ++k) sample[k] = static_cast<std::uint8_t>(k * 7 + k / 660);
  std::vector<std::uint8_t> target(sample.size());
  EffectChain chain;
  int renderings = 0;
  int during = 0;  // renderings that began while the batch was converting
  while (!worker.Done() || renderings < 20) {
    if (!worker.Done()) ++during;
    FilterPreviewBits(side, sample.data(), target.data(), side, Variant(renderings), chain,
                      static_cast<std::uint32_t>(renderings));
    // The interface thread changes its own options; the batch keeps the copy it was given.
    if (renderings % 5 == 0) settings = BatchVariant(renderings);
    ++renderings;
  }
  worker.Wait();
  chain.ReleaseKept();
  const BatchOutcome& out = worker.Outcome();
  std::printf("preview with batch: %d renderings, %d of them while the batch converted %d of %u files\n",
              renderings, during, out.successCount, out.count);
  return out.successCount == files && during > 0 ? 0 : 1;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return korvane::Run(argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 150);
}
