/*
 * Checks that the title and window-class strings in the resources are the expected name and equal
 * to each other.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "resource_ids.h"
#include "ui/ui_fixture.h"

namespace {

using korvane::testing::LoadText;

TEST(Resources, TitleAndClassStrings) {
  EXPECT_EQ(LoadText(IDS_APP_TITLE), L"Korvane\u30EA\u30B5\u30A4\u30BA\u7121\u6599\u5B8C\u5168\u7248");
  EXPECT_EQ(LoadText(IDS_APP_CLASS), LoadText(IDS_APP_TITLE));
}

}  // namespace
