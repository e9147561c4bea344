#include "image/image_rows.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "image/kept_memory.h"
#include "platform/memory.h"

namespace korvane {
namespace {

// Shared by every thread that holds pictures (the batch and the preview).
std::atomic<std::uint64_t> bytesInUse{0};
std::atomic<std::uint64_t> budget{kImageBudgetFromAddressSpace};

// Conversions waiting for a share sleep here; every refund wakes them.
std::mutex shareLock;
std::condition_variable shareFreed;
std::uint32_t sharesHeld = 0;  // under shareLock
std::atomic<std::uint32_t> sharesWaiting{0};

// The reserved bytes not yet handed out by the share this thread holds.
thread_local std::uint64_t* shareLeft = nullptr;

bool ChargeShared(std::uint64_t bytes) {
  std::uint64_t used = bytesInUse.load();
  do {
    std::uint64_t limit = budget.load();
    if (limit == kImageBudgetFromAddressSpace) limit = AddressSpaceImageBudget();
    if (used > limit || bytes > limit - used) return false;
  } while (!bytesInUse.compare_exchange_weak(used, used + bytes));
  return true;
}

bool Charge(std::uint64_t bytes) {
  if (shareLeft != nullptr && *shareLeft >= bytes) {
    *shareLeft -= bytes;  // already counted in bytesInUse
    return true;
  }
  return ChargeShared(bytes);
}

// Bytes always go back to the common count, whichever way they were taken:
// a share counts only what it has not handed out.
void Refund(std::uint64_t bytes) {
  bytesInUse.fetch_sub(bytes);
  if (sharesWaiting.load() > 0) {
    std::lock_guard<std::mutex> hold(shareLock);
    shareFreed.notify_all();
  }
}

}  // namespace

std::uint64_t AddressSpaceImageBudget() { return platform::QueryAddressSpaceBytes() / 4 * 3; }

void SetImageBudget(std::uint64_t bytes) { budget.store(bytes); }

bool BudgetShare::Take(std::uint64_t bytes, bool wait) {
  Release();
  std::unique_lock<std::mutex> hold(shareLock);
  bool reserved = ChargeShared(bytes);
  if (!reserved && !wait) return false;
  if (!reserved) {
    // What idle owners keep is freed first, and again whenever no share is
    // left to wait for: only then does the conversion go on unreserved. Only
    // a share can be waited for: what the others hold comes back when they
    // end, and nobody waits while holding a share, so this ends. The bytes
    // are tried again after every wake, the last share's end included.
    sharesWaiting.fetch_add(1);
    for (;;) {
      hold.unlock();  // the freeing refunds, which takes this lock
      FreeIdleKeptMemory();
      hold.lock();
      if ((reserved = ChargeShared(bytes)) || sharesHeld == 0) break;
      while (sharesHeld > 0) {
        shareFreed.wait(hold);
        if ((reserved = ChargeShared(bytes))) break;
      }
      if (reserved) break;
    }
    sharesWaiting.fetch_sub(1);
  }
  ++sharesHeld;
  held_ = true;
  left_ = reserved ? bytes : 0;
  outerLeft_ = shareLeft;
  shareLeft = &left_;
  return true;
}

void BudgetShare::Release() {
  if (!held_) return;
  shareLeft = outerLeft_;
  std::lock_guard<std::mutex> hold(shareLock);
  bytesInUse.fetch_sub(left_);
  left_ = 0;
  held_ = false;
  --sharesHeld;
  shareFreed.notify_all();
}

std::uint64_t ImageBudget() { return budget.load(); }

std::uint64_t ImageBytesInUse() { return bytesInUse.load(); }

ImageRows& ImageRows::operator=(ImageRows&& other) noexcept {
  if (this != &other) {
    Free();
    rows_ = other.rows_;
    height_ = other.height_;
    charged_ = other.charged_;
    other.rows_ = nullptr;
    other.height_ = 0;
    other.charged_ = 0;
  }
  return *this;
}

std::uint64_t ImageRowsBytes(std::uint32_t width, std::uint32_t height, int bytesPerPixel) {
  const std::uint64_t rowBytes = std::uint64_t{width} * static_cast<std::uint64_t>(bytesPerPixel);
  const std::uint64_t arrayBytes = std::uint64_t{height ? height : 1} * sizeof(std::uint8_t*);
  if (height != 0 && rowBytes > (UINT64_MAX - arrayBytes) / height) return UINT64_MAX;
  return arrayBytes + rowBytes * height;
}

RowAllocation ImageRows::Allocate(std::uint32_t width, std::uint32_t height, int bytesPerPixel) {
  return AllocateStrip(width, height, height, bytesPerPixel);
}

RowAllocation ImageRows::AllocateStrip(std::uint32_t width, std::uint32_t height, std::uint32_t heldRows,
                                       int bytesPerPixel) {
  Free();
  if (heldRows > height) heldRows = height;
  const std::uint64_t rowBytes = std::uint64_t{width} * static_cast<std::uint64_t>(bytesPerPixel);
  const std::uint64_t arrayBytes = std::uint64_t{height ? height : 1} * sizeof(std::uint8_t*);
  if (!Charge(arrayBytes)) return RowAllocation::kNoRowArray;
  auto** rows = static_cast<std::uint8_t**>(std::calloc(heldRows ? heldRows : 1, sizeof(std::uint8_t*)));
  if (rows == nullptr) {
    Refund(arrayBytes);
    return RowAllocation::kNoRowArray;
  }

  // The whole picture is checked against the budget before any row is taken,
  // so that a huge declared size fails at once instead of after filling memory.
  const bool fits = height == 0 || rowBytes <= UINT64_MAX / height;
  const std::uint64_t pixelBytes = fits ? rowBytes * height : UINT64_MAX;
  if (!fits || static_cast<std::size_t>(rowBytes) != rowBytes || !Charge(pixelBytes)) {
    std::free(rows);
    Refund(arrayBytes);
    return RowAllocation::kNoRow;
  }
  for (std::uint32_t y = 0; y < heldRows; ++y) {
    rows[y] = static_cast<std::uint8_t*>(std::malloc(rowBytes ? static_cast<std::size_t>(rowBytes) : 1));
    if (rows[y] == nullptr) {
      while (y > 0) std::free(rows[--y]);
      std::free(rows);
      Refund(arrayBytes + pixelBytes);
      return RowAllocation::kNoRow;
    }
  }
  rows_ = rows;
  height_ = heldRows;
  charged_ = arrayBytes + pixelBytes;
  return RowAllocation::kAllocated;
}

void ImageRows::Free() {
  if (rows_ == nullptr) return;
  for (std::uint32_t y = 0; y < height_; ++y) std::free(rows_[y]);
  std::free(rows_);
  Refund(charged_);
  rows_ = nullptr;
  height_ = 0;
  charged_ = 0;
}

}  // namespace korvane
