// ImageRows: a picture as an array of row pointers, row 0 on top, each row
// `width` pixels of 3 bytes (R, G, B) or 1 grey byte. This owner allocates
// every row separately and frees them row by row, then the array.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// Picture bytes (rows and row arrays) the process may hold at once: three
// quarters of the address space it really has (platform::QueryAddressSpaceBytes),
// the rest left to the program, the library's buffers and fragmentation.
std::uint64_t AddressSpaceImageBudget();

// Sets the budget (tests use a small one to reach the out-of-memory paths);
// kImageBudgetFromAddressSpace, the initial value, follows the address space.
constexpr std::uint64_t kImageBudgetFromAddressSpace = ~std::uint64_t{0};
void SetImageBudget(std::uint64_t bytes);
// The budget set there.
std::uint64_t ImageBudget();
// The bytes of every picture held now, in every thread.
std::uint64_t ImageBytesInUse();

// One conversion's share of the budget: the bytes its pictures will need at
// most, set aside before the first of them is allocated, so that conversions
// running side by side never fail for memory that another one holds for a
// moment. While the share lasts, allocations on the thread that took it are
// served from it first (what does not fit is charged as usual).
class BudgetShare {
 public:
  BudgetShare() = default;
  ~BudgetShare() { Release(); }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

  // Takes `bytes` when they fit beside what is held now. Otherwise, with
  // `wait`, has what idle owners keep freed (kept_memory.h) and waits while
  // another share is held and may free enough; when no other share is held
  // and idle owners keep nothing more, the conversion goes on without a
  // reservation, and fails on its own (with its memory text) if it cannot fit
  // alone. False only when it did not fit and `wait` was not given; nothing
  // is held then.
  bool Take(std::uint64_t bytes, bool wait);
  // Ends the share; on the thread that took it.
  void Release();

 private:
  bool held_ = false;
  std::uint64_t left_ = 0;  // reserved and not yet handed to an allocation
  std::uint64_t* outerLeft_ = nullptr;  // the share this one stands in for, if any
};

// Byte counts of pictures add up to at most UINT64_MAX, which no budget holds.
inline std::uint64_t AddBytes(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// What Allocate takes from the budget for such a picture (saturating).
std::uint64_t ImageRowsBytes(std::uint32_t width, std::uint32_t height, int bytesPerPixel);

enum class RowAllocation { kAllocated, kNoRowArray, kNoRow };

class ImageRows {
 public:
  ImageRows() = default;
  ~ImageRows() { Free(); }
  ImageRows(ImageRows&& other) noexcept { *this = static_cast<ImageRows&&>(other); }
  ImageRows& operator=(ImageRows&& other) noexcept;
  ImageRows(const ImageRows&) = delete;
  ImageRows& operator=(const ImageRows&) = delete;

  // Allocates `height` rows of `width` x `bytesPerPixel` bytes, top to bottom.
  // On failure nothing stays allocated.
  RowAllocation Allocate(std::uint32_t width, std::uint32_t height, int bytesPerPixel);
  // The first `heldRows` rows of such a picture, a strip that its rows pass
  // through one part at a time. The budget is charged for the whole picture
  // all the same: a picture the converter could not hold whole is not taken
  // a strip at a time either, so that a file declaring a huge size still
  // fails at once rather than writing gigabytes, and the memory texts stay
  // the same whichever way a picture goes.
  RowAllocation AllocateStrip(std::uint32_t width, std::uint32_t height, std::uint32_t heldRows,
                              int bytesPerPixel);
  void Free();

  std::uint8_t** rows() const { return rows_; }
  std::uint32_t height() const { return height_; }
  bool empty() const { return rows_ == nullptr; }

 private:
  std::uint8_t** rows_ = nullptr;
  std::uint32_t height_ = 0;
  std::uint64_t charged_ = 0;  // bytes taken from the budget
};

}  // namespace korvane
