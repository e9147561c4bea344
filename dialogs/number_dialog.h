// The small dialogs that ask for whole numbers ("サイズ指定", "容量指定"):
// one procedure for any template whose edit boxes the request names.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dialogs/dialog_host.h"

namespace korvane {

struct NumberRequest {
  int templateId;
  int fieldCount;  // 1 or 2
  int fields[2];   // the edit boxes
  std::int32_t values[2];  // shown when the dialog opens; what OK took
  // The longest text a box takes: one digit more than the largest value
  // fits, so that a value too large reaches the check and is refused.
  int maxDigits;
  const wchar_t* notANumber;  // the refusal of a box that holds other characters
  // The refusal of values that make no sense, with the index of the box at
  // fault in `field`; null when they make sense.
  const wchar_t* (*refusal)(const std::int32_t* values, int* field);
};

// Shows the dialog modally over `host.owner`. True when OK took values that
// make sense, in `request.values`. A blank box reads as 0. A refusal is said
// in a message box, then the focus goes back to the box at fault with its
// text selected and the dialog stays open. Cancel takes nothing.
bool AskNumbers(const DialogHost& host, NumberRequest& request);

}  // namespace korvane
