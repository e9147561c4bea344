// Memory an owner keeps from one conversion to the next (a batch worker's
// vignette mask), counted in the picture budget but held by no share. A
// conversion that does not fit has it freed while its owner is idle, so that
// no one goes ahead unreserved while idle owners sit on memory.
#pragma once

#include <mutex>

namespace korvane {

class KeptMemory {
 public:
  // `free` gives the memory back, on the owner's thread or another one, but
  // never while a Busy of this owner lasts. Registered until destroyed.
  KeptMemory(void (*free)(void* context), void* context);
  ~KeptMemory();
  KeptMemory(const KeptMemory&) = delete;
  KeptMemory& operator=(const KeptMemory&) = delete;

  // The owner's claim while it converts: its kept memory is its own then.
  class Busy {
   public:
    explicit Busy(KeptMemory& kept);
    ~Busy() { End(); }
    // The owner is idle from here on; the claim is the innermost of its thread.
    void End();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    friend void FreeIdleKeptMemory();
    KeptMemory& kept_;
    const Busy* outer_;  // the claim this thread held before, if any
    bool held_ = true;
  };

 private:
  friend void FreeIdleKeptMemory();
  void (*free_)(void*);
  void* context_;
  std::mutex busy_;
  KeptMemory* prev_ = nullptr;  // the registry's list, under its lock
  KeptMemory* next_ = nullptr;
};

// Frees what every idle owner keeps. An owner converting now keeps its
// memory: its share was reckoned with it. Called holding no budget lock, as
// the freeing refunds the budget.
void FreeIdleKeptMemory();

}  // namespace korvane
