/*
 * Keeps one due time per slot and the earliest of them in next_due_, and tells the watcher after
 * each update of that minimum.
 */
#include "platform/core/scheduler.h"

#include <utility>

namespace platform {

int Scheduler::AddSource(Callback callback) {
  slots_.push_back(Slot{std::move(callback), kNever});
  return static_cast<int>(slots_.size() - 1);
}

void Scheduler::Arm(int slot, Nanoseconds when) {
  slots_[slot].due = when;
  // Only an earlier time can skip the scan: otherwise this slot may have held the old minimum.
  if (when < next_due_) {
    next_due_ = when;
    watcher_();
  } else {
    Recompute();
  }
}

void Scheduler::Disarm(int slot) {
  slots_[slot].due = kNever;
  Recompute();
}

bool Scheduler::FireNext(Nanoseconds now) {
  if (next_due_ > now) return false;
  // Lowest slot wins a tie, so the order of sources decides simultaneous events.
  size_t best = 0;
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (slots_[i].due < slots_[best].due) best = i;
  }
  const Nanoseconds due = slots_[best].due;
  // Cleared before the callback runs, so that the callback can arm its own slot again.
  slots_[best].due = kNever;
  Recompute();
  slots_[best].callback(due);
  return true;
}

void Scheduler::Recompute() {
  next_due_ = kNever;
  for (const Slot& s : slots_) {
    if (s.due < next_due_) next_due_ = s.due;
  }
  watcher_();
}

}  // namespace platform
