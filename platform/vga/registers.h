// The fields of the CRT controller and Sequencer that the beam's timing
// (timing.cpp) and scan-out (scanout*.cpp) both take from the registers, with
// the overflow bits put back in place: one decode for both.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/register_map.h"
#include "platform/vga/vga_state.h"  // the register counts

namespace platform::vga {

using CrtcRegs = std::array<uint8_t, kCrtcRegs>;
using SequencerRegs = std::array<uint8_t, kSequencerRegs>;

namespace registers_internal {
// Bit `to` of a value when `bit` of another register holds it.
constexpr uint32_t Bit(uint8_t reg, uint8_t bit, int to) { return (reg & bit) ? 1u << to : 0u; }
}  // namespace registers_internal

// Vertical values: 10-bit line counter values.
constexpr uint32_t VerticalTotal(const CrtcRegs& c) {
  using registers_internal::Bit;
  const uint8_t ov = c[kCrtcOverflow];
  return c[kCrtcVerticalTotal] | Bit(ov, kOverflowTotal8, 8) | Bit(ov, kOverflowTotal9, 9);
}
constexpr uint32_t VerticalDisplayEnd(const CrtcRegs& c) {
  using registers_internal::Bit;
  const uint8_t ov = c[kCrtcOverflow];
  return c[kCrtcVerticalDisplayEnd] | Bit(ov, kOverflowDisplayEnd8, 8) |
         Bit(ov, kOverflowDisplayEnd9, 9);
}
constexpr uint32_t VerticalRetraceStart(const CrtcRegs& c) {
  using registers_internal::Bit;
  const uint8_t ov = c[kCrtcOverflow];
  return c[kCrtcVerticalRetraceStart] | Bit(ov, kOverflowRetraceStart8, 8) |
         Bit(ov, kOverflowRetraceStart9, 9);
}
// Compared with the low 4 bits of the line counter.
constexpr uint32_t VerticalRetraceEnd(const CrtcRegs& c) {
  return c[kCrtcVerticalRetraceEnd] & 0x0Fu;
}
constexpr uint32_t VerticalBlankStart(const CrtcRegs& c) {
  using registers_internal::Bit;
  return c[kCrtcVerticalBlankStart] | Bit(c[kCrtcOverflow], kOverflowBlankStart8, 8) |
         Bit(c[kCrtcMaxScanLine], kMaxScanBlankStart9, 9);
}
constexpr uint32_t LineCompare(const CrtcRegs& c) {
  using registers_internal::Bit;
  return c[kCrtcLineCompare] | Bit(c[kCrtcOverflow], kOverflowLineCompare8, 8) |
         Bit(c[kCrtcMaxScanLine], kMaxScanLineCompare9, 9);
}
// Mode control bit 2: the vertical counter counts every second scan line.
constexpr bool VerticalByTwo(const CrtcRegs& c) {
  return (c[kCrtcModeControl] & kModeControlVerticalByTwo) != 0;
}

// Horizontal values in character clocks.
constexpr uint32_t HorizontalTotal(const CrtcRegs& c) { return c[kCrtcHorizontalTotal] + 5u; }
constexpr uint32_t HorizontalDisplayed(const CrtcRegs& c) {
  return c[kCrtcHorizontalDisplayEnd] + 1u;
}

// The row and address counters.
constexpr uint16_t StartAddress(const CrtcRegs& c) {
  return static_cast<uint16_t>(c[kCrtcStartHigh] << 8 | c[kCrtcStartLow]);
}
constexpr uint32_t CursorLocation(const CrtcRegs& c) {
  return uint32_t{c[kCrtcCursorHigh]} << 8 | c[kCrtcCursorLow];
}
// Counter units from one character row to the next: the register counts pairs.
constexpr uint32_t RowOffset(const CrtcRegs& c) { return 2u * c[kCrtcOffset]; }
constexpr int MaxScanLine(const CrtcRegs& c) { return c[kCrtcMaxScanLine] & kMaxScanLineBits; }
constexpr bool DoubleScan(const CrtcRegs& c) {
  return (c[kCrtcMaxScanLine] & kMaxScanDoubleScan) != 0;
}
constexpr int PresetRowScan(const CrtcRegs& c) { return c[kCrtcPresetRowScan] & 0x1F; }
constexpr uint32_t BytePanning(const CrtcRegs& c) { return (c[kCrtcPresetRowScan] >> 5) & 0x03u; }

// Sequencer clocking mode (01h).
constexpr bool EightDotClocks(const SequencerRegs& s) {
  return (s[kSeqClocking] & kClockingEightDots) != 0;
}
constexpr bool HalfDotClock(const SequencerRegs& s) {
  return (s[kSeqClocking] & kClockingHalfClock) != 0;
}

}  // namespace platform::vga
