// A variable shared between foreground code and interrupt handlers. Every
// foreground read and write is a safe point and moves the whole value at once,
// so `while (TickCount < n) {}` lets time pass and interrupts arrive.
#pragma once

#include "platform/core/costs.h"
#include "platform/core/machine.h"

namespace platform {

template <typename T>
class Shared {
 public:
  constexpr Shared() = default;
  constexpr Shared(T value) : value_(value) {}  // NOLINT: reads like the plain variable

  operator T() const {  // NOLINT
    Touch();
    return value_;
  }
  Shared& operator=(T value) {
    Touch();
    value_ = value;
    return *this;
  }
  Shared& operator+=(T delta) {
    Touch();
    value_ = static_cast<T>(value_ + delta);
    return *this;
  }
  Shared& operator++() { return *this += T{1}; }

  // The value without a safe point, for code that runs inside a handler.
  T raw() const { return value_; }
  void set_raw(T value) { value_ = value; }

 private:
  static void Touch() {
    if (Machine::HasCurrent()) Machine::Current().SafePoint(kSharedAccessNs);
  }
  T value_{};
};

}  // namespace platform
