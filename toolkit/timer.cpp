#include "toolkit/timer.h"

#include "platform/core/bus.h"
#include "platform/core/machine.h"

using platform::FarPtr;
using platform::Intr;
using platform::Out;
using platform::Registers;

platform::Shared<uint32_t> TickCount;
bool TimerInstalled = false;

FarPtr OldTimerVector;
platform::runtime::ExitProcedure SavedExitProc = nullptr;
int32_t BiosDivisor = 0;
int32_t TimerDivisor = 0;
int32_t ChainAccumulator = 0;

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint8_t kChannel0Square = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;  // non-specific

void ProgramChannel0(int32_t divisor) {
  Out(kPitControl, kChannel0Square);
  Out(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
  Out(kPitChannel0, static_cast<uint8_t>((divisor >> 8) & 0xFF));  // 65536 goes out as 0
}

FarPtr GetTimerVector() {
  Registers r;
  r.ax = 0x3500 | kTimerVector;
  Intr(0x21, r);
  return FarPtr{r.es, r.bx};
}

void SetTimerVector(FarPtr handler) {
  Registers r;
  r.ax = 0x2500 | kTimerVector;
  r.ds = handler.seg;
  r.dx = handler.ofs;
  Intr(0x21, r);
}

}  // namespace

void StartTimer() {
  if (TimerInstalled) StopTimer();  // so the vector saved is never our own
  SavedExitProc = platform::runtime::ExitProc();
  OldTimerVector = GetTimerVector();
  BiosDivisor = 65536;
  TimerDivisor = 1193;  // 1193182 Hz / 1193 = 1000.15 Hz
  ProgramChannel0(TimerDivisor);
  TimerInstalled = true;
  platform::runtime::ExitProc() = StopTimer;
  // Each start gives the routine its address on the machine that runs now.
  SetTimerVector(platform::Machine::Current().AddressOf(TimerHandler, "timer unit (int 8)"));
}

void StopTimer() {
  if (!TimerInstalled) return;
  platform::runtime::ExitProc() = SavedExitProc;
  SetTimerVector(OldTimerVector);
  ProgramChannel0(BiosDivisor);
  TimerInstalled = false;
}

void TimerHandler(platform::Registers& Regs) {
  (void)Regs;  // nothing of the interrupted program's registers is changed
  TickCount.set_raw(TickCount.raw() + 1);
  ChainAccumulator += TimerDivisor;
  if (ChainAccumulator >= BiosDivisor) {
    // As an interrupt calls it: flags pushed, far call; it acknowledges the PIC.
    Registers chained;
    platform::Machine::Current().CallFar(OldTimerVector, chained);
    ChainAccumulator -= BiosDivisor;
  } else {
    Out(kPicCommand, kEndOfInterrupt);
  }
}
