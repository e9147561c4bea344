/*
 * Asks for the output size limit through the shared number dialog, writing maxKb only when OK
 * passes LimitRefusal.
 */
#include "dialogs/file_size_dialog.h"

#include "dialogs/number_dialog.h"
#include "resource_ids.h"

namespace korvane {
namespace {

const wchar_t* LimitRefusal(const std::int32_t* kb, int* field) {
  *field = 0;
  if (*kb < kMinFileKb) return L"容量は10KB以上で指定してください。";
  static_assert(kMinFileKb == 10 && kMaxFileKb == 2097151, "the refusals name the limits");
  if (*kb > kMaxFileKb) return L"容量は2097151KB以下で指定してください。";
  return nullptr;
}

}  // namespace

bool AskFileSizeLimit(const DialogHost& host, OutputSettings& s) {
  // Starts at 1024 while maxKb is 0 or less; eight digits let 99999999 reach LimitRefusal and be
  // refused.
  NumberRequest request = {IDD_FILE_SIZE, 1, {IDC_FILE_SIZE_KB, 0}, {s.maxKb > 0 ? s.maxKb : 1024, 0}, 8,
                           L"容量はKB単位の数字で入力してください。", LimitRefusal};
  if (!AskNumbers(host, request)) return false;
  s.maxKb = request.values[0];
  return true;
}

}  // namespace korvane
