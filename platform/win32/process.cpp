// Win32 process facts, clock, memory and threads.
#include <windows.h>
#include <process.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <new>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "platform/threads.h"

namespace korvane::platform {
namespace {

std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace

std::u16string QueryCurrentDirectory() {
  // The length the call asks for includes the terminator; a directory that
  // changes between the two calls is asked for again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return std::u16string();
    std::wstring buffer(need, L'\0');
    const DWORD got = GetCurrentDirectoryW(need, &buffer[0]);
    if (got == 0) return std::u16string();
    if (got < need) return FromWide(buffer.c_str(), got);
  }
  return std::u16string();
}

namespace {

std::u16string SystemFullPath(const std::u16string& path) {
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(path.c_str());
  const DWORD need = GetFullPathNameW(wide, 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring buffer(need, L'\0');
  const DWORD got = GetFullPathNameW(wide, need, &buffer[0], nullptr);
  return got == 0 || got >= need ? path : FromWide(buffer.c_str(), got);
}

bool IsDevicePath(const std::u16string& path) { return path.rfind(u"\\\\.\\", 0) == 0; }

}  // namespace

std::u16string FullPath(const std::u16string& path) {
  const std::u16string full = SystemFullPath(path);
  if (!IsDevicePath(full) || IsDevicePath(path)) return full;
  // A device name in any folder ("COM1.jpg") comes back as "\\.\COM1": the
  // name stays in its folder instead, so that it is listed by that name and
  // the open refuses it as no file.
  const std::size_t cut = path.find_last_of(u"\\/") + 1;  // 0 without a folder
  std::u16string folder = SystemFullPath(cut == 0 ? u"." : path.substr(0, cut));
  if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) folder += u'\\';
  return folder + path.substr(cut);
}

std::u16string DisplayPath(const std::u16string& path) { return path; }

std::u16string QueryProgramPath() {
  // The buffer grows until the whole path fits (long paths included).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (got == 0) return std::u16string();
    if (got < buffer.size()) return FromWide(buffer.c_str(), got);
    if (buffer.size() >= 32768) return std::u16string();
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string QueryProgramFolder() {
  const std::u16string path = QueryProgramPath();
  std::size_t cut = path.find_last_of(u"\\/");
  if (cut == std::u16string::npos) return std::u16string();
  // "C:\prog.exe" keeps its root's separator.
  if (cut == 0 || path[cut - 1] == u':') ++cut;
  return path.substr(0, cut);
}

std::u16string QueryPicturesFolder() {
  // The same folder as the known folder Pictures, without COM's allocator.
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer)))
    return std::u16string();
  return FromWide(buffer, wcslen(buffer));
}

std::u16string QueryTempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
  if (got == 0 || got > MAX_PATH) return std::u16string();
  // %TEMP% often holds short names ("C:\Users\TANAKA~1\..."), the program's
  // own path the long ones.
  std::wstring longForm(32768, L'\0');
  const DWORD full = GetLongPathNameW(buffer, &longForm[0], 32768);
  if (full == 0 || full >= 32768) return FromWide(buffer, got);
  return FromWide(longForm.c_str(), full);
}

namespace {

std::atomic<LocalTime (*)()> testTimeSource{nullptr};

}  // namespace

LocalTime QueryLocalTime() {
  if (LocalTime (*source)() = testTimeSource.load()) return source();
  SYSTEMTIME t;
  GetLocalTime(&t);
  LocalTime lt;
  lt.year = t.wYear;
  lt.month = t.wMonth;
  lt.day = t.wDay;
  lt.hour = t.wHour;
  lt.minute = t.wMinute;
  lt.second = t.wSecond;
  return lt;
}

void SetLocalTimeSourceForTesting(LocalTime (*source)()) { testTimeSource.store(source); }

LocalTime (*LocalTimeSourceForTesting())() { return testTimeSource.load(); }

std::uint32_t QueryTickCount() { return GetTickCount(); }

void SleepMilliseconds(std::uint32_t ms) { Sleep(ms); }

// --- memory -----------------------------------------------------------------

std::uint64_t OwnAddressSpaceBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 2ull << 30;
  return status.ullTotalVirtual;
}

void KeepFreedMemory() {}

// --- threads ----------------------------------------------------------------

namespace {

unsigned __stdcall ThreadMain(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}

}  // namespace

std::uint32_t LogicalProcessorCount() {
  DWORD_PTR processMask = 0, systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0) {
    std::uint32_t count = 0;
    for (; processMask != 0; processMask &= processMask - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

bool Thread::Start(std::function<void()> body) {
  Join();
  auto* heap = new (std::nothrow) std::function<void()>(std::move(body));
  if (heap == nullptr) return false;
  // The C runtime's thread start, so that the runtime's per-thread data is set up.
  const std::uintptr_t handle = _beginthreadex(nullptr, 0, ThreadMain, heap, 0, nullptr);
  if (handle == 0) {
    delete heap;
    return false;
  }
  native_ = static_cast<std::intptr_t>(handle);
  return true;
}

void Thread::Join() {
  if (native_ == 0) return;
  const HANDLE h = reinterpret_cast<HANDLE>(native_);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  native_ = 0;
}

}  // namespace korvane::platform
