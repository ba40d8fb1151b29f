#include "platform/core/bus.h"

#include <algorithm>

#include "platform/core/machine.h"

namespace platform {
namespace {

Machine& M() { return Machine::Current(); }

}  // namespace

uint16_t InW(uint16_t port) {
  Machine& m = M();
  m.SafePoint(kPortAccessNs);
  const uint8_t low = m.ports().Read(port);
  return static_cast<uint16_t>(low | (m.ports().Read(static_cast<uint16_t>(port + 1)) << 8));
}

void OutW(uint16_t port, uint16_t value) {
  Machine& m = M();
  m.SafePoint(kPortAccessNs);
  m.ports().Write(port, static_cast<uint8_t>(value));
  m.ports().Write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  m.TakeInterrupts();
}

void Intr(uint8_t vector, Registers& regs) { M().Interrupt(vector, regs); }
void Cli() { M().Cli(); }
void Sti() { M().Sti(); }
void Hlt() { M().Hlt(); }

void ReadMemBlock(FarPtr from, uint8_t* to, uint32_t count) {
  // Conventional RAM costs no bus time: a run inside one segment is one copy.
  const std::span<uint8_t> ram = M().memory().ConventionalSpan(from, count);
  if (!ram.empty()) {
    std::copy(ram.begin(), ram.end(), to);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) to[i] = ReadMem8(from + i);
}

void WriteMemBlock(FarPtr to, const uint8_t* from, uint32_t count) {
  const std::span<uint8_t> ram = M().memory().ConventionalSpan(to, count);
  if (!ram.empty()) {
    std::copy(from, from + count, ram.begin());
    return;
  }
  for (uint32_t i = 0; i < count; ++i) WriteMem8(to + i, from[i]);
}

void FillMem8(FarPtr at, uint32_t count, uint8_t value) {
  Machine& m = M();
  while (count > 0) {
    // A run stays inside the segment and, in video memory, ends where the next
    // event falls due, so interrupts land between stores as they would.
    uint32_t run = std::min<uint32_t>(count, 0x10000u - at.ofs);
    const uint32_t linear = at.linear();
    const bool video = IsVideoWindow(linear);
    if (video) {
      run = std::min<uint32_t>(run, kVideoWindowEnd - linear);
      const Nanoseconds due = m.scheduler().next_due();
      if (due != kNever) {
        const Nanoseconds until = due > m.now() ? due - m.now() : 0;
        run = static_cast<uint32_t>(std::min<Nanoseconds>(run, until / kVideoByteNs + 1));
      }
    } else if (linear < kVideoWindowStart) {
      run = std::min<uint32_t>(run, kVideoWindowStart - linear);
    }
    m.memory().Fill(linear, run, value);
    if (video) m.SafePoint(run * kVideoByteNs);
    at += run;
    count -= run;
  }
}

void FillMem16(FarPtr at, uint32_t count, uint16_t value) {
  const auto low = static_cast<uint8_t>(value);
  const auto high = static_cast<uint8_t>(value >> 8);
  if (low == high) {
    // Word stores of a repeated byte are byte stores in the same order.
    const uint64_t bytes = 2ull * count;
    FillMem8(at, static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)), low);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    WriteMem16(at, value);
    at += 2;
  }
}

void CopyMem8(FarPtr to, FarPtr from, uint32_t count) {
  Machine& m = M();
  while (count > 0) {
    // A run inside both segments that no safe point would interrupt (two bus
    // cycles a byte) is the adapter's to copy at once, when both ends are its.
    uint64_t run = std::min<uint64_t>({count, 0x10000u - to.ofs, 0x10000u - from.ofs,
                                       m.QuietSteps(kVideoByteNs) / 2});
    if (run > 1 && m.memory().CopyInVideoWindow(to.linear(), from.linear(),
                                                static_cast<uint32_t>(run))) {
      m.TakeQuietSteps(2 * run, kVideoByteNs);
    } else {
      run = 1;
      WriteMem8(to, ReadMem8(from));
    }
    to += static_cast<uint32_t>(run);
    from += static_cast<uint32_t>(run);
    count -= static_cast<uint32_t>(run);
  }
}

}  // namespace platform
