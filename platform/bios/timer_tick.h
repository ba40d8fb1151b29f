// The BIOS timer tick: the int 8 handler for IRQ0 counts ticks since midnight
// in the BIOS data area (dword at 0040:006Ch, roll-over flag at 0040:0070h),
// calls the user hook int 1Ch and acknowledges the PIC. int 1Ah reads and sets
// the count (00h/01h) and reads the real-time clock in BCD (02h time, 04h date),
// which runs from the boot time of day on the virtual clock.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/registers.h"
#include "platform/time_of_day.h"

namespace platform {

class Machine;

namespace bios {

// Ticks in a day as the BIOS counts them (24 h at 1193182 / 65536 Hz, rounded).
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// The tick count a BIOS would have reached at `t` since midnight.
uint32_t TicksAtTimeOfDay(const TimeOfDay& t);

class TimerTick {
 public:
  TimerTick(Machine& machine, const TimeOfDay& boot);
  TimerTick(const TimerTick&) = delete;
  TimerTick& operator=(const TimerTick&) = delete;

  FarPtr handler() const { return handler_; }

 private:
  void OnTick();
  void OnInt1A(Registers& regs);

  Machine& machine_;
  TimeOfDay boot_;
  FarPtr handler_;
};

}  // namespace bios
}  // namespace platform
