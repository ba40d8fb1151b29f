// The video part of the BIOS data area at segment 0040h, where the BIOS keeps
// the state of the screen and where DOS programs read it.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/machine.h"

namespace platform::bios {

inline constexpr uint16_t kBiosDataSegment = 0x0040;

inline constexpr uint16_t kBdaEquipment = 0x10;    // word: bits 4-5 initial video (10b colour 80)
inline constexpr uint16_t kBdaVideoMode = 0x49;    // byte: current BIOS mode, bit 7 clear
inline constexpr uint16_t kBdaColumns = 0x4A;      // word: character columns
inline constexpr uint16_t kBdaRegenSize = 0x4C;    // word: bytes of one page
inline constexpr uint16_t kBdaPageStart = 0x4E;    // word: offset of the active page
inline constexpr uint16_t kBdaCursorPos = 0x50;    // 8 words: column (low), row (high)
inline constexpr uint16_t kBdaCursorEnd = 0x60;    // byte: cursor end line (as set by 01h)
inline constexpr uint16_t kBdaCursorStart = 0x61;  // byte: cursor start line
inline constexpr uint16_t kBdaActivePage = 0x62;   // byte
inline constexpr uint16_t kBdaCrtcPort = 0x63;     // word: 3D4h colour, 3B4h monochrome
inline constexpr uint16_t kBdaModeControl = 0x65;  // byte: CGA-style mode register (3x8h)
inline constexpr uint16_t kBdaPalette = 0x66;      // byte: CGA-style colour register (3x9h)
inline constexpr uint16_t kBdaRowsMinus1 = 0x84;   // byte: character rows - 1
inline constexpr uint16_t kBdaCharHeight = 0x85;   // word: scan lines per character
inline constexpr uint16_t kBdaEgaMisc = 0x87;      // byte: bit 7 memory kept at the last
                                                   // mode set, bits 5-6 memory (11b: 256 KB)
inline constexpr uint16_t kBdaEgaSwitches = 0x88;  // byte: adapter switch settings
inline constexpr uint16_t kBdaVgaFlags = 0x89;     // byte: bit 0 VGA active, bits 7/4 text
                                                   // scan lines (01b: 400), bit 3 no palette
inline constexpr uint16_t kBdaDccIndex = 0x8A;     // byte: display combination table index

inline constexpr uint8_t kEgaMiscMemoryKept = 0x80;
inline constexpr uint8_t kEgaMisc256K = 0x60;
inline constexpr uint8_t kVgaFlags400Lines = 0x11;  // VGA active, 400-line text

inline constexpr FarPtr Bda(uint16_t offset) { return FarPtr{kBiosDataSegment, offset}; }

// The BIOS's own accesses to its data area (RAM: no bus cost worth counting).
inline uint8_t Bda8(Machine& m, uint16_t offset) { return m.memory().Read(Bda(offset).linear()); }
inline uint16_t Bda16(Machine& m, uint16_t offset) {
  return static_cast<uint16_t>(Bda8(m, offset) | (Bda8(m, static_cast<uint16_t>(offset + 1)) << 8));
}
inline void SetBda8(Machine& m, uint16_t offset, uint8_t v) {
  m.memory().Write(Bda(offset).linear(), v);
}
inline void SetBda16(Machine& m, uint16_t offset, uint16_t v) {
  SetBda8(m, offset, static_cast<uint8_t>(v));
  SetBda8(m, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(v >> 8));
}

}  // namespace platform::bios
