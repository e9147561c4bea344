// The built program file itself: its manifest and its version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "korvane_version.h"

namespace korvane::testing {
namespace {

// Loads the built program as a data file, so its resources can be read without running its code;
// the handle stays null when loading fails, and the destructor frees it only when it was loaded.
struct Module {
  HMODULE handle = LoadLibraryExW(L"" KORVANE_APP_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ~Module() {
    if (handle != nullptr) FreeLibrary(handle);
  }
};

TEST(ProgramFile, ManifestAsksForLongPathsTheUsersOwnRightsCurrentControlsAndScaling) {
  Module exe;
  ASSERT_NE(exe.handle, nullptr);
  const HRSRC found = FindResourceW(exe.handle, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(exe.handle, found)));
  // The resource has no terminator of its own, so the text is built from its pointer and exact
  // size; each check below is a plain substring search, so the spacing and attribute order of each
  // searched text must stay as written.
  const std::string manifest(bytes, SizeofResource(exe.handle, found));
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                          "</longPathAware>"),
            std::string::npos);
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
}

TEST(ProgramFile, VersionResourceCarriesTheProjectVersion) {
  const wchar_t* exe = L"" KORVANE_APP_EXE;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(exe, 0, size, &block[0]));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts its second argument in the high word: for a version 2.5.1 the fixed fields must
  // read 0x00020005 and 0x00010000, the build word left zero.
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(KORVANE_VERSION_MINOR, KORVANE_VERSION_MAJOR)));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, KORVANE_VERSION_PATCH)));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  // Both strings are looked up in one language and code-page block, and each must equal the
  // version text exactly.
  for (const wchar_t* key : {L"\\StringFileInfo\\041104B0\\FileVersion", L"\\StringFileInfo\\041104B0\\ProductVersion"}) {
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&text), &length)) << key;
    EXPECT_EQ(std::wstring(text), L"" KORVANE_VERSION_TEXT) << key;
  }
}

}  // namespace
}  // namespace korvane::testing
