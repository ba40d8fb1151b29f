#include "platform/vga/plane_word.h"
#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

// Bits each Sequencer register implements; the others read back as 0.
constexpr uint8_t kSeqWritable[kSequencerRegs] = {
    0x03,            // 00h reset: bits 0-1 (asynchronous, synchronous)
    0x3D,            // 01h clocking: 8/9 dots, shift load, half clock, shift 4, screen off
    kMapMaskPlanes,  // 02h Map Mask
    0x3F,            // 03h character map select
    0x0E,            // 04h memory mode: extended memory, odd/even disable, chain-4
};

}  // namespace

uint8_t Vga::ReadSequencer() const {
  const uint8_t index = state_.seq_index;
  if (index < kSequencerRegs) return state_.seq[index];
  if (profile_.super_vga()) {
    if (index == kSeqBank) return state_.seq_bank;
    if (index == kSeqExtendedMode) return state_.seq_extended_mode;
  }
  return 0xFF;
}

void Vga::WriteSequencer(uint8_t value) {
  const uint8_t index = state_.seq_index;
  if (index == kSeqMapMask) {
    SetMapMask(value);
    return;
  }
  uint8_t* reg;
  uint8_t next;
  if (index < kSequencerRegs) {
    reg = &state_.seq[index];
    next = value & kSeqWritable[index];
  } else if (profile_.super_vga() && index == kSeqBank) {
    reg = &state_.seq_bank;
    next = value & 0x0F;
  } else if (profile_.super_vga() && index == kSeqExtendedMode) {
    reg = &state_.seq_extended_mode;
    next = value & kExtendedModeWide;
  } else {
    return;  // no such register on this board
  }
  // Scan-out reads the clocking, the character maps and the extended mode.
  const bool seen = index == kSeqClocking || index == kSeqCharMap || index == kSeqExtendedMode;
  if (seen && next != *reg) ++state_.generation;
  *reg = next;
  switch (index) {
    case kSeqClocking:
      TimingMayHaveChanged();
      break;
    case kSeqMemoryMode:
    case kSeqBank:
      DecodeWindow();
      break;
    case kSeqExtendedMode:
      DecodeWindow();
      TimingMayHaveChanged();
      break;
    default:
      break;
  }
}

}  // namespace platform::vga
