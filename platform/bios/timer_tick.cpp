#include "platform/bios/timer_tick.h"

#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/pic.h"

namespace platform::bios {
namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kUserTickVector = 0x1C;

uint32_t ReadDword(AddressSpace& mem, uint32_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | mem.Read(at + i);
  return v;
}

void WriteDword(AddressSpace& mem, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) mem.Write(at + i, static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

uint32_t TicksAtTimeOfDay(const TimeOfDay& t) {
  // The day's share of the BIOS's 1800B0h ticks, so that the last moment before
  // midnight stays below the roll-over (the true rate gives 2.6 ticks more a day).
  constexpr uint64_t kHundredthsPerDay = 24ULL * 60 * 60 * 100;
  const auto ticks =
      static_cast<uint64_t>(HundredthsSinceMidnight(t)) * kTicksPerDay / kHundredthsPerDay;
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

TimerTick::TimerTick(Machine& machine, const TimeOfDay& boot) : machine_(machine) {
  WriteDword(machine_.memory(), kTickCountAddress, TicksAtTimeOfDay(boot));
  machine_.memory().Write(kMidnightFlagAddress, 0);
  handler_ = machine_.RegisterHandler("BIOS timer tick (int 8)", [this](Registers&) { OnTick(); });
  machine_.SetVector(kTimerVector, handler_);
}

void TimerTick::OnTick() {
  AddressSpace& mem = machine_.memory();
  uint32_t ticks = ReadDword(mem, kTickCountAddress) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    mem.Write(kMidnightFlagAddress, 1);
  }
  WriteDword(mem, kTickCountAddress, ticks);
  Registers hook;
  machine_.Interrupt(kUserTickVector, hook);
  Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

}  // namespace platform::bios
