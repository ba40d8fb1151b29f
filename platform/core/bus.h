// What the CPU does on the bus, for code that runs on the emulated PC (the
// toolkit, the demos, the run time): port I/O, memory through segment:offset
// addresses, software interrupts, and the interrupt flag. Every call acts on
// the current machine; port and video memory accesses are safe points.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/machine.h"
#include "platform/core/registers.h"

namespace platform {

uint16_t InW(uint16_t port);               // port, then port + 1 for the high byte
void OutW(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1

void Intr(uint8_t vector, Registers& regs);
void Cli();
void Sti();
void Hlt();

// Memory (ReadMem8 to WriteMem16 below). Offsets wrap at 64 KB within the segment, as the CPU's do.
// A run of bytes into the program's own variables (REP MOVSB there): the same
// bytes and bus time as ReadMem8 one after another, the offset wrapping likewise.
void ReadMemBlock(FarPtr from, uint8_t* to, uint32_t count);
// And the other way: bytes of the program's variables stored from `to` on.
void WriteMemBlock(FarPtr to, const uint8_t* from, uint32_t count);
// REP STOSB / REP STOSW / REP MOVSB with the direction flag clear.
void FillMem8(FarPtr at, uint32_t count, uint8_t value);
void FillMem16(FarPtr at, uint32_t count, uint16_t value);
void CopyMem8(FarPtr to, FarPtr from, uint32_t count);

// In, Out and single byte cycles are the inner loops of planar drawing and of the
// picture decoders, so they are inlined where they are used.
inline uint8_t In(uint16_t port) {
  Machine& m = Machine::Current();
  m.SafePoint(kPortAccessNs);
  uint8_t value;
  if (m.ports().ReadDirect(port, m.now(), value)) return value;  // a polled status port
  return m.ports().Read(port);
}

// IN from `port` until (byte & mask) == want, the loop a program spins on a
// status bit; returns that byte. Polls that must get the lent answer again are
// counted on the clock, not made: the same polls at the same times.
inline uint8_t InUntil(uint16_t port, uint8_t mask, uint8_t want) {
  Machine& m = Machine::Current();
  for (;;) {
    const uint8_t value = In(port);
    if ((value & mask) == want) return value;
    m.TakeQuietSteps(m.QuietSteps(kPortAccessNs, m.ports().LentUntil(port)), kPortAccessNs);
  }
}

inline void Out(uint16_t port, uint8_t value) {
  Machine& m = Machine::Current();
  m.SafePoint(kPortAccessNs);
  if (m.ports().WriteDirect(port, value)) return;  // a lent register changes no interrupt state
  m.ports().WriteDevice(port, value);
  m.TakeInterrupts();  // an EOI or an unmask lets a waiting IRQ in before the next instruction
}

inline uint8_t ReadMem8(FarPtr at) {
  Machine& m = Machine::Current();
  const uint32_t linear = at.linear();
  if (IsVideoWindow(linear)) m.SafePoint(kVideoByteNs);
  return m.memory().Read(linear);
}

inline void WriteMem8(FarPtr at, uint8_t value) {
  Machine& m = Machine::Current();
  const uint32_t linear = at.linear();
  if (IsVideoWindow(linear)) m.SafePoint(kVideoByteNs);
  m.memory().Write(linear, value);
}

inline uint16_t ReadMem16(FarPtr at) {
  const uint8_t low = ReadMem8(at);
  return static_cast<uint16_t>(low | (ReadMem8(at + 1) << 8));
}

inline void WriteMem16(FarPtr at, uint16_t value) {
  WriteMem8(at, static_cast<uint8_t>(value));
  WriteMem8(at + 1, static_cast<uint8_t>(value >> 8));
}

}  // namespace platform
