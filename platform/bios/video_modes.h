// The register values and screen geometry of each video mode the BIOS sets:
// the standard IBM VGA modes and our SuperVGA's 640- and 800-pixel 256-colour
// modes, and the default DAC palettes that go with them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/vga_state.h"

namespace platform::bios {

// Every register a mode set programs.
struct RegisterSet {
  uint8_t misc;
  std::array<uint8_t, vga::kSequencerRegs> seq;  // index 0 is the value that ends the reset
  std::array<uint8_t, vga::kCrtcRegs> crtc;
  std::array<uint8_t, vga::kGraphicsRegs> gc;
  std::array<uint8_t, vga::kAttributeRegs> attr;
};

// Which DAC contents the BIOS loads with a mode.
enum class DacDefault : uint8_t {
  kEga64,   // 64 entries: bits 0-2 two-thirds blue/green/red, bits 3-5 one third
  kCga16,   // 64 entries: 16 CGA colours (bit 4 intensity) for the 200-line modes
  kMono,    // 64 entries: grey levels for the monochrome attributes
  kVga256,  // 256 entries: the standard palette of the 256-colour modes
};

struct ModeParams {
  uint8_t number;  // what 0040:0049 and int 10h 0Fh/1Bh report
  bool text;
  bool mono;         // CRTC at 3B4h, status at 3BAh
  uint16_t segment;  // where the page starts for the CPU
  uint8_t columns;
  uint8_t rows_minus_1;
  uint8_t char_height;
  uint16_t regen_size;  // bytes of one page (0040:004C)
  uint8_t scan_lines;   // 1Bh byte 2Ah: 0 = 200, 1 = 350, 2 = 400, 3 = 480
  uint16_t colours;     // 1Bh word 27h (0: monochrome)
  uint8_t pages;
  DacDefault dac;
  uint8_t mode_control;  // 0040:0065
  uint8_t palette;       // 0040:0066
  uint8_t extended;      // vga::kSeqExtendedMode value (SuperVGA modes only)
  uint16_t width;        // pixels (graphics) for the VESA mode information
  uint16_t height;
  uint16_t bytes_per_line;  // of the CPU's linear view (VESA)
  RegisterSet regs;
};

// A standard mode, by number (bit 7 already cleared); nullptr when the VGA has none.
const ModeParams* FindStandardMode(uint8_t mode);

enum class SuperSize : uint8_t { k640x400, k640x480, k800x600 };

// Our SuperVGA's 256-colour mode of that size, reporting `number` as its mode.
ModeParams SuperVgaMode(SuperSize size, uint8_t number);
// Video memory the mode needs, in bytes.
uint32_t SuperVgaBytes(SuperSize size);

// The DAC values the BIOS loads (6 bits a component, red, green, blue). The
// 64-entry defaults fill entries 0-63 only; the rest of the array is zero.
std::array<uint8_t, 256 * 3> DefaultDac(DacDefault which);
inline constexpr int DefaultDacEntries(DacDefault which) {
  return which == DacDefault::kVga256 ? 256 : 64;
}

}  // namespace platform::bios
