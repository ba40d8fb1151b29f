// What the CPU does on the bus, for code that runs on the emulated PC (the
// toolkit, the demos, the run time): port I/O, memory through segment:offset
// addresses, software interrupts, and the interrupt flag. Every call acts on
// the current machine; port and video memory accesses are safe points.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/registers.h"

namespace platform {

uint8_t In(uint16_t port);
uint16_t InW(uint16_t port);  // port, then port + 1 for the high byte
void Out(uint16_t port, uint8_t value);
void OutW(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1

void Intr(uint8_t vector, Registers& regs);
void Cli();
void Sti();
void Halt();

// Memory. Offsets wrap at 64 KB within the segment, as the CPU's do.
uint8_t ReadMem8(FarPtr at);
uint16_t ReadMem16(FarPtr at);
void WriteMem8(FarPtr at, uint8_t value);
void WriteMem16(FarPtr at, uint16_t value);
// REP STOSB / REP STOSW / REP MOVSB with the direction flag clear.
void FillMem8(FarPtr at, uint32_t count, uint8_t value);
void FillMem16(FarPtr at, uint32_t count, uint16_t value);
void CopyMem8(FarPtr to, FarPtr from, uint32_t count);

}  // namespace platform
