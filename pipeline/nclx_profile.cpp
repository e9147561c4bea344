#include "pipeline/nclx_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace korvane {
namespace {

struct Primaries {
  int code;
  double red[2], green[2], blue[2], white[2];
};

constexpr double kD65[2] = {0.3127, 0.3290};
constexpr double kIlluminantC[2] = {0.310, 0.316};
constexpr double kDci[2] = {0.314, 0.351};

// The chromaticities of H.273's colour primaries codes (BT.709 and the
// unspecified code need no profile; XYZ, code 10, is no RGB).
constexpr Primaries kPrimaries[] = {
    {4, {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, {kIlluminantC[0], kIlluminantC[1]}},     // BT.470 M
    {5, {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, {kD65[0], kD65[1]}},                     // BT.470 B/G
    {6, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {kD65[0], kD65[1]}},               // BT.601
    {7, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {kD65[0], kD65[1]}},               // SMPTE 240M
    {8, {0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}, {kIlluminantC[0], kIlluminantC[1]}},  // film
    {9, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {kD65[0], kD65[1]}},               // BT.2020
    {11, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {kDci[0], kDci[1]}},              // DCI-P3
    {12, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {kD65[0], kD65[1]}},              // Display P3
    {22, {0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}, {kD65[0], kD65[1]}},              // EBU 3213
};

// The decoding curve (sample to linear light) of a transfer code as one of
// the library's parametric curves: type 1 is x^g, type 4 is (a x + b)^g
// from d on and c x below it.
cmsToneCurve* TransferCurve(int transfer) {
  switch (transfer) {
    case 1: case 6: case 14: case 15: {  // BT.709: the inverse of 1.099 L^0.45 - 0.099, 4.5 L below 0.018
      const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 4: case 5: case 8: {  // plain gammas 2.2 and 2.8, and linear light
      const cmsFloat64Number p[1] = {transfer == 4 ? 2.2 : transfer == 5 ? 2.8 : 1.0};
      return cmsBuildParametricToneCurve(nullptr, 1, p);
    }
    default: {  // sRGB; also PQ, HLG and whatever else, shown as they were sRGB
      const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
  }
}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct MluFreer {
  void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};

// The header's creation date and time (six big-endian 16-bit numbers at
// 24), the one thing in a saved profile that would differ run to run.
constexpr std::size_t kDateOffset = 24;
constexpr std::uint8_t kFixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2000-01-01 00:00:00

}  // namespace

std::vector<std::uint8_t> MakeNclxProfile(int primaries, int transfer) {
  const Primaries* found = nullptr;
  for (const Primaries& p : kPrimaries)
    if (p.code == primaries) found = &p;
  if (found == nullptr) return {};

  const cmsCIExyY white = {found->white[0], found->white[1], 1.0};
  const cmsCIExyYTRIPLE rgb = {{found->red[0], found->red[1], 1.0},
                               {found->green[0], found->green[1], 1.0},
                               {found->blue[0], found->blue[1], 1.0}};
  std::unique_ptr<cmsToneCurve, CurveFreer> curve(TransferCurve(transfer));
  if (!curve) return {};
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  std::unique_ptr<void, ProfileCloser> profile(cmsCreateRGBProfile(&white, &rgb, curves));
  if (!profile) return {};

  std::unique_ptr<cmsMLU, MluFreer> description(cmsMLUalloc(nullptr, 1));
  if (!description) return {};
  const std::string text = "RGB from nclx, primaries " + std::to_string(primaries) + ", transfer " +
                           std::to_string(transfer);
  if (!cmsMLUsetASCII(description.get(), "en", "US", text.c_str()) ||
      !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description.get()))
    return {};

  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size < kDateOffset + sizeof kFixedDate) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  std::copy(std::begin(kFixedDate), std::end(kFixedDate), bytes.begin() + kDateOffset);
  return bytes;
}

}  // namespace korvane
