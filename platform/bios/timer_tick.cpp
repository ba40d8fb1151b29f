#include "platform/bios/timer_tick.h"

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pic.h"

namespace platform::bios {
namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kUserTickVector = 0x1C;
constexpr uint8_t kTimeOfDayVector = 0x1A;

uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

}  // namespace

uint32_t TicksAtTimeOfDay(const TimeOfDay& t) {
  // The day's share of the BIOS's 1800B0h ticks, so that the last moment before
  // midnight stays below the roll-over (the true rate gives 2.6 ticks more a day).
  constexpr uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;
  const auto ticks =
      static_cast<uint64_t>(HundredthsSinceMidnight(t)) * kTicksPerDay / kHundredthsPerDay;
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

TimerTick::TimerTick(Machine& machine, const TimeOfDay& boot) : machine_(machine), boot_(boot) {
  SetBda32(machine_, kBdaTickCount, TicksAtTimeOfDay(boot));
  SetBda8(machine_, kBdaMidnightFlag, 0);
  handler_ = machine_.RegisterHandler("BIOS timer tick (int 8)", [this](Registers&) { OnTick(); });
  machine_.SetVector(kTimerVector, handler_);
  machine_.SetVector(
      kTimeOfDayVector,
      machine_.RegisterHandler("BIOS time of day (int 1Ah)", [this](Registers& r) { OnInt1A(r); }));
}

void TimerTick::OnInt1A(Registers& regs) {
  switch (regs.ah()) {
    case 0x00: {  // read the count: CX:DX, AL the midnight flag, which reading clears
      const uint32_t ticks = Bda32(machine_, kBdaTickCount);
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks);
      regs.set_al(Bda8(machine_, kBdaMidnightFlag));
      SetBda8(machine_, kBdaMidnightFlag, 0);
      return;
    }
    case 0x01:  // set the count from CX:DX
      SetBda32(machine_, kBdaTickCount, static_cast<uint32_t>(regs.cx) << 16 | regs.dx);
      SetBda8(machine_, kBdaMidnightFlag, 0);
      return;
    case 0x02: {  // real-time clock: CH hours, CL minutes, DH seconds in BCD, DL no DST
      const TimeOfDay t = AdvanceTimeOfDay(boot_, machine_.now());
      regs.cx = static_cast<uint16_t>(Bcd(t.hour) << 8 | Bcd(t.minute));
      regs.dx = static_cast<uint16_t>(Bcd(t.second) << 8);
      regs.set_carry(false);
      return;
    }
    case 0x04: {  // real-time clock date: CH century, CL year, DH month, DL day in BCD
      const TimeOfDay t = AdvanceTimeOfDay(boot_, machine_.now());
      regs.cx = static_cast<uint16_t>(Bcd(t.year / 100) << 8 | Bcd(t.year % 100));
      regs.dx = static_cast<uint16_t>(Bcd(t.month) << 8 | Bcd(t.day));
      regs.set_carry(false);
      return;
    }
    default:
      return;
  }
}

void TimerTick::OnTick() {
  uint32_t ticks = Bda32(machine_, kBdaTickCount) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    SetBda8(machine_, kBdaMidnightFlag, 1);
  }
  SetBda32(machine_, kBdaTickCount, ticks);
  Registers hook;
  machine_.Interrupt(kUserTickVector, hook);
  Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

}  // namespace platform::bios
