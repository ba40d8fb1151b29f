// The BIOS data area at segment 0040h: every field the BIOS, the drivers and the
// programs of this PC use, by offset in the segment, and the BIOS's own access to it.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/machine.h"

namespace platform::bios {

inline constexpr uint16_t kBiosDataSegment = 0x0040;

inline constexpr uint16_t kBdaEquipment = 0x10;  // word: bits 4-5 initial video (10b colour 80)
// Keyboard (int 9, int 16h).
inline constexpr uint16_t kBdaShiftFlags = 0x17;   // byte: the shift-state bits of key_codes.h
inline constexpr uint16_t kBdaShiftFlags2 = 0x18;  // byte: keys held down
inline constexpr uint16_t kBdaBufferHead = 0x1A;   // word: offset of the next key
inline constexpr uint16_t kBdaBufferTail = 0x1C;   // word: offset of the next free slot
// Video (int 10h).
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
// Timer tick (int 8, int 1Ah).
inline constexpr uint16_t kBdaTickCount = 0x6C;     // dword: ticks since midnight
inline constexpr uint16_t kBdaMidnightFlag = 0x70;  // byte: a day has passed since the last read
// Keyboard buffer bounds (offsets in this segment).
inline constexpr uint16_t kBdaBufferStart = 0x80;  // word: offset of the buffer
inline constexpr uint16_t kBdaBufferEnd = 0x82;    // word: offset just past it
// Video (EGA and later).
inline constexpr uint16_t kBdaRowsMinus1 = 0x84;   // byte: character rows - 1
inline constexpr uint16_t kBdaCharHeight = 0x85;   // word: scan lines per character
inline constexpr uint16_t kBdaEgaMisc = 0x87;      // byte: bit 7 memory kept at the last
                                                   // mode set, bits 5-6 memory (11b: 256 KB)
inline constexpr uint16_t kBdaEgaSwitches = 0x88;  // byte: adapter switch settings
inline constexpr uint16_t kBdaVgaFlags = 0x89;     // byte: bit 0 VGA active, bits 7/4 text
                                                   // scan lines (01b: 400), bit 3 no palette
inline constexpr uint16_t kBdaDccIndex = 0x8A;     // byte: display combination table index
// Keyboard status.
inline constexpr uint16_t kBdaKeyboardStatus = 0x96;  // byte: E0h seen, 101 keys

// The 16-word key buffer as the BIOS sets it up.
inline constexpr uint16_t kKeyBufferFirst = 0x001E;
inline constexpr uint16_t kKeyBufferLast = 0x003E;  // one past the 16th word

inline constexpr uint8_t kEgaMiscMemoryKept = 0x80;
inline constexpr uint8_t kEgaMisc256K = 0x60;
inline constexpr uint8_t kVgaFlags400Lines = 0x11;  // VGA active, 400-line text

inline constexpr FarPtr Bda(uint16_t offset) { return FarPtr{kBiosDataSegment, offset}; }
inline constexpr uint32_t BdaLinear(uint16_t offset) { return Bda(offset).linear(); }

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
inline uint32_t Bda32(Machine& m, uint16_t offset) {
  return Bda16(m, offset) | uint32_t{Bda16(m, static_cast<uint16_t>(offset + 2))} << 16;
}
inline void SetBda32(Machine& m, uint16_t offset, uint32_t v) {
  SetBda16(m, offset, static_cast<uint16_t>(v));
  SetBda16(m, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(v >> 16));
}

}  // namespace platform::bios
