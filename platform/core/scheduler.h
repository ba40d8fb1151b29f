// Timed events of the machine's devices (timer chip, keyboard, mouse, frame
// boundary). Each device owns a fixed slot and re-arms it as it likes.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/core/change_watcher.h"
#include "platform/core/costs.h"

namespace platform {

inline constexpr Nanoseconds kNever = std::numeric_limits<Nanoseconds>::max();

class Scheduler {
 public:
  // The callback gets the time it was due, which may be earlier than the clock.
  using Callback = std::function<void(Nanoseconds due)>;

  int AddSource(Callback callback);
  void Arm(int slot, Nanoseconds when);
  void Disarm(int slot);
  bool armed(int slot) const { return slots_[slot].due != kNever; }
  Nanoseconds due(int slot) const { return slots_[slot].due; }
  Nanoseconds next_due() const { return next_due_; }

  // Fires the earliest event due at or before `now`; false when none is due.
  bool FireNext(Nanoseconds now);

  // Told whenever next_due() may have changed.
  void set_watcher(const ChangeWatcher& watcher) { watcher_ = watcher; }

 private:
  struct Slot {
    Callback callback;
    Nanoseconds due = kNever;
  };
  void Recompute();

  std::vector<Slot> slots_;
  Nanoseconds next_due_ = kNever;
  ChangeWatcher watcher_;
};

}  // namespace platform
