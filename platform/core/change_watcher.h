// A callback without ownership: the scheduler and the PIC tell the machine of
// every change that may move its next event or let an interrupt in.
#pragma once

namespace platform {

struct ChangeWatcher {
  void* owner = nullptr;
  void (*changed)(void* owner) = nullptr;
  void operator()() const {
    if (changed != nullptr) changed(owner);
  }
};

}  // namespace platform
