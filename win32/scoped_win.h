// Scoped owners for the Windows shell: move-only owners of GDI objects,
// kernel handles and COM objects, the device contexts of painting, a
// selection that puts back what it replaced, and COM on the calling thread.
// Each gives back on scope exit exactly what its constructor took.
#pragma once

#include <objbase.h>
#include <windows.h>

namespace korvane {

template <typename H, BOOL(WINAPI* Release)(H)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset(H h = nullptr) {
    if (h_ != nullptr) Release(h_);
    h_ = h;
  }

 private:
  H h_ = nullptr;
};

// Not named DeleteBitmap and so on: <windowsx.h> has macros of those names.
inline BOOL WINAPI ReleaseBitmap(HBITMAP b) { return DeleteObject(b); }
inline BOOL WINAPI ReleasePen(HPEN p) { return DeleteObject(p); }
inline BOOL WINAPI ReleaseBrush(HBRUSH b) { return DeleteObject(b); }
inline BOOL WINAPI ReleaseFont(HFONT f) { return DeleteObject(f); }
using UniqueBitmap = UniqueHandle<HBITMAP, ReleaseBitmap>;
using UniquePen = UniqueHandle<HPEN, ReleasePen>;
using UniqueBrush = UniqueHandle<HBRUSH, ReleaseBrush>;
using UniqueFont = UniqueHandle<HFONT, ReleaseFont>;
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseHandle>;

// A window's device context (the screen's for a null window), released on
// scope exit.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The paint of one WM_PAINT, from BeginPaint to EndPaint.
class PaintDC {
 public:
  explicit PaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDC() { EndPaint(window_, &paint_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A memory device context compatible with `like` (the screen's for null),
// deleted on scope exit.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDC() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects `object` into `dc` and selects back the object it replaced on
// scope exit, before the object or the context goes. Declare it after the
// owners of both.
class SelectionGuard {
 public:
  SelectionGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectionGuard() {
    if (old_ != nullptr && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// One reference to a COM object, released on scope exit.
template <typename T>
class UniqueCom {
 public:
  UniqueCom() = default;
  explicit UniqueCom(T* p) : p_(p) {}
  ~UniqueCom() { reset(); }
  UniqueCom(UniqueCom&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  UniqueCom& operator=(UniqueCom&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  UniqueCom(const UniqueCom&) = delete;
  UniqueCom& operator=(const UniqueCom&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For a call that hands out a new reference.
  T** put() {
    reset();
    return &p_;
  }
  void reset(T* p = nullptr) {
    if (p_ != nullptr) p_->Release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

// COM on the calling thread for the owner's lifetime; uninitialised again
// only when this call counted an initialisation (a thread already in another
// apartment model is left as it is).
class ScopedCom {
 public:
  explicit ScopedCom(DWORD model = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
      : result_(CoInitializeEx(nullptr, model)) {}
  ~ScopedCom() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedCom(const ScopedCom&) = delete;
  ScopedCom& operator=(const ScopedCom&) = delete;

  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace korvane
