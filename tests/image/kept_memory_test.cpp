#include "image/kept_memory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "image/image_rows.h"
#include "support/image_budget.h"

namespace korvane {
namespace {

void FreeRows(void* rows) { static_cast<ImageRows*>(rows)->Free(); }

// A conversion that does not fit has what idle owners keep freed before it
// goes on unreserved; an owner converting now, on this thread or another,
// keeps its own.
TEST(KeptMemory, IdleOwnersGiveBackWhatTheyKeep) {
  const std::uint64_t held = ImageBytesInUse(), rows = ImageRowsBytes(100, 10, 1);
  const testing::ScopedImageBudget budget(held + 4 * rows);
  ImageRows idleRows, ownRows, otherRows;
  KeptMemory idle(FreeRows, &idleRows), own(FreeRows, &ownRows), other(FreeRows, &otherRows);
  for (ImageRows* r : {&idleRows, &ownRows, &otherRows})
    ASSERT_EQ(r->Allocate(100, 10, 1), RowAllocation::kAllocated);

  // Another thread converts for `other` until told to stop.
  std::mutex lock;
  std::condition_variable changed;
  bool busy = false, stop = false;
  std::thread converting([&] {
    const KeptMemory::Busy claim(other);
    std::unique_lock<std::mutex> hold(lock);
    busy = true;
    changed.notify_all();
    changed.wait(hold, [&] { return stop; });
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return busy; });
  }
  {
    const KeptMemory::Busy claim(own);
    BudgetShare share;
    EXPECT_FALSE(share.Take(2 * rows, false));
    EXPECT_TRUE(share.Take(2 * rows, true));
    EXPECT_TRUE(idleRows.empty());
    EXPECT_FALSE(ownRows.empty());
    EXPECT_FALSE(otherRows.empty());
    EXPECT_EQ(ImageBytesInUse(), held + 4 * rows);  // reserved, not unreserved
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  changed.notify_all();
  converting.join();
  FreeIdleKeptMemory();  // now every owner is idle
  EXPECT_TRUE(ownRows.empty());
  EXPECT_TRUE(otherRows.empty());
  EXPECT_EQ(ImageBytesInUse(), held);
}

}  // namespace
}  // namespace korvane
