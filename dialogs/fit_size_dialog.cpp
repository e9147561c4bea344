/*
 * Asks for the fit box through the shared two-box number dialog; an accepted OK switches sizeMode
 * to fit and stores both sides.
 */
#include "dialogs/fit_size_dialog.h"

#include "dialogs/number_dialog.h"
#include "resource_ids.h"

namespace korvane {
namespace {

// Points the refusal at the first oversized side, e.g. 500 x 70000 marks box 1; only then is 0 x 0
// checked, against box 0.
const wchar_t* BoxRefusal(const std::int32_t* side, int* field) {
  for (int i = 0; i < 2; ++i)
    if (side[i] > kMaxAskedSide) {
      *field = i;
      return L"幅と高さは65500ピクセル以下で指定してください。";
    }
  *field = 0;
  if (side[0] == 0 && side[1] == 0) return L"幅と高さの両方を0にはできません。少なくとも一方を指定してください。";
  return nullptr;
}

}  // namespace

bool AskFitSize(const DialogHost& host, OutputSettings& s) {
  NumberRequest request = {IDD_FIT_SIZE, 2, {IDC_FIT_WIDTH, IDC_FIT_HEIGHT}, {s.fitWidth, s.fitHeight}, 6,
                           L"幅と高さはピクセル数を数字で入力してください。", BoxRefusal};
  if (!AskNumbers(host, request)) return false;
  s.sizeMode = kSizeFit;
  s.fitWidth = request.values[0];
  s.fitHeight = request.values[1];
  return true;
}

}  // namespace korvane
