// Unit timer: a millisecond clock. StartTimer speeds PIT channel 0 up from the
// BIOS's 18.2 Hz to 1000.15 Hz and hooks TimerHandler into interrupt 8; the
// old handler keeps being called at its own average rate. StopTimer undoes
// both, and runs from the exit chain when the program ends with the timer on.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/registers.h"
#include "platform/core/shared.h"
#include "platform/runtime/exit_chain.h"

// Advanced by the handler at every tick; users reset it to 0 themselves. Every
// read and reset takes all 32 bits at once.
extern platform::Shared<uint32_t> TickCount;
extern bool TimerInstalled;

void StartTimer();
void StopTimer();
// The interrupt 8 routine; entered by the hardware interrupt only.
void TimerHandler(platform::Registers& Regs);

// The unit's own state, written only by the unit; declared here so that its
// users can look at it (and a new program start can clear it).
extern platform::FarPtr OldTimerVector;
extern platform::runtime::ExitProcedure SavedExitProc;
extern int32_t BiosDivisor;   // PIT clocks per BIOS tick: when the old handler is due
extern int32_t TimerDivisor;  // the PIT divisor while the timer runs
// Clocks counted towards the next call of the old handler; carries over from
// one start to the next.
extern int32_t ChainAccumulator;
