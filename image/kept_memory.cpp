#include "image/kept_memory.h"

namespace korvane {
namespace {

// Every owner, in a list that needs no allocation. Lock order: this lock,
// then an owner's (only ever tried, never waited for), then the budget's.
std::mutex registryLock;
KeptMemory* first = nullptr;

// The claims this thread holds, innermost first: their locks are its own already.
thread_local const KeptMemory::Busy* busyHere = nullptr;

}  // namespace

KeptMemory::KeptMemory(void (*free)(void* context), void* context) : free_(free), context_(context) {
  std::lock_guard<std::mutex> hold(registryLock);
  next_ = first;
  if (first != nullptr) first->prev_ = this;
  first = this;
}

KeptMemory::~KeptMemory() {
  std::lock_guard<std::mutex> hold(registryLock);
  if (prev_ != nullptr) prev_->next_ = next_;
  else first = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
}

KeptMemory::Busy::Busy(KeptMemory& kept) : kept_(kept), outer_(busyHere) {
  kept_.busy_.lock();
  busyHere = this;
}

void KeptMemory::Busy::End() {
  if (!held_) return;
  held_ = false;
  busyHere = outer_;
  kept_.busy_.unlock();
}

void FreeIdleKeptMemory() {
  std::lock_guard<std::mutex> hold(registryLock);
  for (KeptMemory* k = first; k != nullptr; k = k->next_) {
    bool mine = false;
    for (const KeptMemory::Busy* b = busyHere; b != nullptr; b = b->outer_) mine = mine || &b->kept_ == k;
    if (mine) continue;
    std::unique_lock<std::mutex> idle(k->busy_, std::try_to_lock);
    if (idle.owns_lock()) k->free_(k->context_);
  }
}

}  // namespace korvane
