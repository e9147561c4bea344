// POSIX process facts, clock, memory and threads.
#include <limits.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace korvane::platform {

// getcwd fails when the buffer is too short, so the buffer doubles from PATH_MAX on each failure.
// Once it is past 1 MiB the directory counts as unavailable and the result is empty.
std::u16string QueryCurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(&buffer[0], buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return std::u16string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return NameBytesToUtf16(buffer);
}

std::u16string FullPath(const std::u16string& path) {
  if (path.empty() || path[0] == u'/' || path[0] == u'\\') return path;
  const std::u16string cwd = QueryCurrentDirectory();
  if (cwd.empty()) return path;
  // A cwd already ending in "/" gets no second slash: "/" with "a" gives "/a", and "/home" with
  // "a" gives "/home/a".
  return cwd.back() == u'/' ? cwd + path : cwd + u"/" + path;
}

std::u16string DisplayPath(const std::u16string& path) {
  std::u16string out = path;
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

std::u16string QueryProgramPath() {
  // realpath follows the /proc/self/exe link to the running program's file and returns a malloc'd
  // string, which is freed once copied.
  char* real = ::realpath("/proc/self/exe", nullptr);
  if (real == nullptr) return std::u16string();
  const std::string path = real;
  ::free(real);
  return NameBytesToUtf16(path);
}

std::u16string QueryProgramFolder() {
  const std::u16string path = QueryProgramPath();
  const std::size_t cut = path.rfind(u'/');
  if (cut == std::u16string::npos) return std::u16string();
  // A cut at index 0 means the program sits in the root, so "/prog" gives "/" rather than an empty
  // string.
  return path.substr(0, cut == 0 ? 1 : cut);
}

std::u16string QueryPicturesFolder() {
  const char* home = ::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::u16string();
  return NameBytesToUtf16(std::string(home) + "/Pictures");
}

std::u16string QueryTempFolder() {
  const char* temp = ::getenv("TMPDIR");
  return NameBytesToUtf16(temp != nullptr && *temp != '\0' ? temp : "/tmp");
}

namespace {

std::atomic<LocalTime (*)()> testTimeSource{nullptr};

}  // namespace

LocalTime QueryLocalTime() {
  if (LocalTime (*source)() = testTimeSource.load()) return source();
  const time_t now = ::time(nullptr);
  struct tm t {};
  ::localtime_r(&now, &t);
  LocalTime lt;
  // struct tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
  lt.year = t.tm_year + 1900;
  lt.month = t.tm_mon + 1;
  lt.day = t.tm_mday;
  lt.hour = t.tm_hour;
  lt.minute = t.tm_min;
  lt.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second reads as :59, as on Windows
  return lt;
}

void SetLocalTimeSourceForTesting(LocalTime (*source)()) { testTimeSource.store(source); }

LocalTime (*LocalTimeSourceForTesting())() { return testTimeSource.load(); }

void SleepMilliseconds(std::uint32_t ms) {
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // When a signal interrupts nanosleep, it stores the unslept remainder in ts, so each retry
  // sleeps only what is left. Example: 1500 ms becomes 1 s plus 500000000 ns.
  while (::nanosleep(&ts, &ts) != 0) {
  }
}

std::uint32_t QueryTickCount() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds since an arbitrary monotonic start, cut to 32 bits, so the count wraps about
  // every 49.7 days (2^32 ms).
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

// --- memory -----------------------------------------------------------------

std::uint64_t OwnAddressSpaceBytes() { return 2ull << 30; }  // the 32-bit product's, as a stand-in

void KeepFreedMemory() {
#ifdef __GLIBC__
  // A progressive photo's coefficients alone are tens of megabytes, which
  // would otherwise be mapped, zeroed and unmapped for every file.
  mallopt(M_MMAP_MAX, 0);
  // Free memory at the top of the heap is returned to the system only past INT_MAX bytes, so the
  // next file reuses it.
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

// --- threads ----------------------------------------------------------------

namespace {

void* ThreadMain(void* arg) {
  // Takes ownership of the body that Start allocated, so the body is deleted when it returns.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

std::uint32_t LogicalProcessorCount() {
  cpu_set_t set;
  // The affinity mask counts only the processors this process may run on. When it cannot be read,
  // the online count is used, and at least 1 is returned.
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::uint32_t>(CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::uint32_t>(online) : 1;
}

bool Thread::Start(std::function<void()> body) {
  Join();
  // pthread_create passes a single pointer, so the body moves to the heap. ThreadMain owns it
  // after a successful create; here it is deleted when creation fails.
  auto* heap = new (std::nothrow) std::function<void()>(std::move(body));
  if (heap == nullptr) return false;
  pthread_t id;
  if (::pthread_create(&id, nullptr, ThreadMain, heap) != 0) {
    delete heap;
    return false;
  }
  static_assert(sizeof(pthread_t) <= sizeof(std::intptr_t), "pthread_t must fit");
  native_ = static_cast<std::intptr_t>(id);
  return true;
}

void Thread::Join() {
  // 0 means no thread is held. Resetting after the join makes a second Join do nothing.
  if (native_ == 0) return;
  ::pthread_join(static_cast<pthread_t>(native_), nullptr);
  native_ = 0;
}

}  // namespace korvane::platform
