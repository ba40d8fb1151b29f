#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

// Bits each CRTC register implements (the rest read back as 0).
constexpr uint8_t kCrtcWritable[kCrtcRegs] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // 00h-07h horizontal, vertical total, overflow
    0x7F,                                            // 08h preset row scan
    0xFF,                                            // 09h max scan line
    0x3F, 0x7F,                                      // 0Ah/0Bh cursor start/end
    0xFF, 0xFF, 0xFF, 0xFF,                          // 0Ch-0Fh start and cursor location
    0xFF, 0xFF, 0xFF, 0xFF,                          // 10h-13h retrace, display end, offset
    0x7F,                                            // 14h underline location
    0xFF, 0xFF,                                      // 15h/16h vertical blanking
    0xEF,                                            // 17h mode control (bit 4 reserved)
    0xFF,                                            // 18h line compare
};

// Registers whose change moves the beam's timing.
bool AffectsTiming(uint8_t index) {
  switch (index) {
    case kCrtcHorizontalTotal:
    case kCrtcHorizontalDisplayEnd:
    case kCrtcVerticalTotal:
    case kCrtcOverflow:
    case kCrtcVerticalRetraceStart:
    case kCrtcVerticalRetraceEnd:
    case kCrtcVerticalDisplayEnd:
    case kCrtcModeControl:
      return true;
    default:
      return false;
  }
}

}  // namespace

uint8_t Vga::ReadCrtc() const {
  const uint8_t index = state_.crtc_index;
  // Unlike the EGA's, every VGA CRTC register reads back, 10h/11h included.
  return index < kCrtcRegs ? state_.crtc[index] : 0xFF;
}

void Vga::WriteCrtc(uint8_t value) {
  ForgetStatus();  // the sync enable and the timing answer Input Status 1
  const uint8_t index = state_.crtc_index;
  if (index >= kCrtcRegs) return;
  uint8_t& reg = state_.crtc[index];
  const bool protect = (state_.crtc[kCrtcVerticalRetraceEnd] & kCrtcProtect) != 0;
  if (protect && index <= kCrtcOverflow) {
    // Write protection covers 00h-07h, except the line compare bit 8 in 07h.
    if (index != kCrtcOverflow) return;
    const auto next =
        static_cast<uint8_t>((reg & ~kOverflowLineCompare8) | (value & kOverflowLineCompare8));
    if (next != reg) ++state_.generation;
    reg = next;
    return;
  }
  const uint8_t next = value & kCrtcWritable[index];
  // Scan-out reads most of the CRTC; the cursor moves with every character typed.
  if (next != reg) ++state_.generation;
  reg = next;
  if (AffectsTiming(index)) TimingMayHaveChanged();
}

}  // namespace platform::vga
