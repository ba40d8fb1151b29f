// Register states of standard modes, as the published BIOS tables and the
// well-known tweaked-mode listings give them, and the memory layouts a CPU
// produces in each. The pictures are checked against these, not against scan-out.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/vga/vga_state.h"
#include "tests/support/builders.h"

namespace platform::vga::testing {

inline VgaState EmptyState(uint32_t plane_size = 0x10000) {
  VgaState s;
  s.plane_size = plane_size;
  s.vram.assign(static_cast<size_t>(plane_size) * 4, 0);
  s.attr_index = 0x20;  // palette address source: the screen shows
  return s;
}

template <size_t N>
void SetRegs(std::array<uint8_t, N>& regs, std::initializer_list<uint8_t> values) {
  size_t i = 0;
  for (uint8_t v : values) regs[i++] = v;
}

// The registers of a standard BIOS mode in an adapter whose memory is clear.
inline VgaState StandardState(const support::StandardMode& mode) {
  VgaState s = EmptyState();
  s.misc_output = mode.misc;
  std::copy(mode.seq.begin(), mode.seq.end(), s.seq.begin());
  std::copy(mode.crtc.begin(), mode.crtc.end(), s.crtc.begin());
  std::copy(mode.gc.begin(), mode.gc.end(), s.gc.begin());
  std::copy(mode.attr.begin(), mode.attr.end(), s.attr.begin());
  return s;
}

// BIOS mode 13h: 320x200, chain-4, doubleword addressing, each row scanned twice.
inline VgaState Mode13h() { return StandardState(support::kStandardMode13); }

// Mode 13h unchained: chain-4 off, byte addressing; 80-byte rows, four pages.
inline VgaState Unchained320x200() {
  VgaState s = Mode13h();
  s.seq[0x04] = 0x06;
  s.crtc[0x14] = 0x00;
  s.crtc[0x17] = 0xE3;
  return s;
}

// The unchained 320x240 mode: 480 scan lines at 60 Hz, each row shown twice.
inline VgaState Unchained320x240() {
  VgaState s = Unchained320x200();
  s.misc_output = 0xE3;
  s.crtc[0x06] = 0x0D;
  s.crtc[0x07] = 0x3E;
  s.crtc[0x09] = 0x41;
  s.crtc[0x10] = 0xEA;
  s.crtc[0x11] = 0xAC;
  s.crtc[0x12] = 0xDF;
  s.crtc[0x15] = 0xE7;
  s.crtc[0x16] = 0x06;
  return s;
}

// The unchained 360x480 mode: 28 MHz clock, 90 character clocks, 90-byte rows.
inline VgaState Unchained360x480() {
  VgaState s = Unchained320x200();
  s.misc_output = 0xE7;
  const std::array<std::pair<int, uint8_t>, 17> regs{{{0x00, 0x6B},
                                                      {0x01, 0x59},
                                                      {0x02, 0x5A},
                                                      {0x03, 0x8E},
                                                      {0x04, 0x5E},
                                                      {0x05, 0x8A},
                                                      {0x06, 0x0D},
                                                      {0x07, 0x3E},
                                                      {0x09, 0x40},
                                                      {0x10, 0xEA},
                                                      {0x11, 0xAC},
                                                      {0x12, 0xDF},
                                                      {0x13, 0x2D},
                                                      {0x14, 0x00},
                                                      {0x15, 0xE7},
                                                      {0x16, 0x06},
                                                      {0x17, 0xE3}}};
  for (auto [index, value] : regs) s.crtc[index] = value;
  return s;
}

// The 640x400 SuperVGA mode after the toolkit's set-up: the 80-clock horizontal
// timing of mode 13h, the wide setting, 400 lines without repeat, 160-byte rows.
inline VgaState SuperVga640x400(uint32_t plane_size) {
  VgaState s = Unchained320x200();
  s.plane_size = plane_size;
  s.vram.assign(static_cast<size_t>(plane_size) * 4, 0);
  s.seq_extended_mode = kExtendedModeWide;
  s.crtc[0x09] = 0x40;
  s.crtc[0x13] = 0x50;
  return s;
}

// BIOS mode 03h: 80x25 text in 9x16 cells, odd/even, word addressing.
inline VgaState Mode03h() {
  VgaState s = StandardState(support::kStandardMode03);
  s.latched_pan = 0x08;
  return s;
}

// BIOS mode 12h: 640x480 in 16 colours, one bit per plane and pixel.
inline VgaState Mode12h() {
  VgaState s = EmptyState();
  s.misc_output = 0xE3;
  SetRegs(s.seq, {0x03, 0x01, 0x0F, 0x00, 0x06});
  SetRegs(s.crtc, {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF});
  SetRegs(s.gc, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF});
  SetRegs(s.attr, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
                   0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00});
  return s;
}

// BIOS mode 04h: 320x200 in 4 colours, CGA banks (odd rows at 2000h), two bits a pixel.
inline VgaState Mode04h() {
  VgaState s = EmptyState();
  s.misc_output = 0x63;
  SetRegs(s.seq, {0x03, 0x09, 0x03, 0x00, 0x02});
  SetRegs(s.crtc, {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC1, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF});
  SetRegs(s.gc, {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF});
  SetRegs(s.attr, {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07, 0x10, 0x11, 0x12,
                   0x13, 0x14, 0x15, 0x16, 0x17, 0x01, 0x00, 0x03, 0x00, 0x00});
  return s;
}

// BIOS mode 06h: 640x200 in 2 colours, CGA banks, one bit a pixel in plane 0.
inline VgaState Mode06h() {
  VgaState s = EmptyState();
  s.misc_output = 0x63;
  SetRegs(s.seq, {0x03, 0x01, 0x01, 0x00, 0x06});
  SetRegs(s.crtc, {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0xC1, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF});
  SetRegs(s.gc, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF});
  SetRegs(s.attr, {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                   0x17, 0x17, 0x17, 0x17, 0x17, 0x01, 0x00, 0x01, 0x00, 0x00});
  return s;
}

// Where the CPU's stores end up. Chain-4 (mode 13h): linear byte a goes to plane
// a & 3 at offset a & ~3.
inline void PutChained(VgaState& s, uint32_t a, uint8_t colour) {
  s.vram[static_cast<size_t>(a & ~3u) * 4 + (a & 3)] = colour;
}
// Unchained: pixel x of a row lies in plane x & 3 at byte x / 4 of the row.
inline void PutUnchained(VgaState& s, uint32_t page_offset, uint32_t row_bytes, int x, int y,
                         uint8_t colour) {
  const uint32_t offset = page_offset + static_cast<uint32_t>(x / 4) + y * row_bytes;
  s.vram[static_cast<size_t>(offset % s.plane_size) * 4 + (x & 3)] = colour;
}
// Odd/even: even CPU bytes go to plane 0, odd to plane 1, both at the even offset.
inline void PutOddEven(VgaState& s, uint32_t a, uint8_t value) {
  s.vram[static_cast<size_t>(a & ~1u) * 4 + (a & 1)] = value;
}
// Odd/even text: character and attribute of cell i at CPU bytes 2i and 2i + 1.
inline void PutCell(VgaState& s, int cell, uint8_t code, uint8_t attribute) {
  s.vram[static_cast<size_t>(2 * cell) * 4 + 0] = code;
  s.vram[static_cast<size_t>(2 * cell) * 4 + 1] = attribute;
}
// Font data: plane 2, 32 bytes a character.
inline void PutGlyph(VgaState& s, uint8_t code, const std::array<uint8_t, 16>& rows,
                     uint32_t map_offset = 0) {
  for (int r = 0; r < 16; ++r)
    s.vram[static_cast<size_t>(map_offset + code * 32 + r) * 4 + 2] = rows[r];
}

// The DAC's 6-bit components as 8 bits: the top two bits repeat below.
inline uint32_t Rgb(uint8_t r6, uint8_t g6, uint8_t b6) {
  auto e = [](uint8_t v) { return static_cast<uint32_t>(v * 4 + v / 16); };
  return (e(r6) << 16) | (e(g6) << 8) | e(b6);
}
inline void SetDac(VgaState& s, int index, uint8_t r6, uint8_t g6, uint8_t b6) {
  s.dac[index * 3] = r6;
  s.dac[index * 3 + 1] = g6;
  s.dac[index * 3 + 2] = b6;
  ++s.dac_generation;
}
// A palette where every entry differs: red = i & 63, green = i >> 2, blue = 63 - (i & 63).
inline void SetDistinctPalette(VgaState& s) {
  for (int i = 0; i < 256; ++i) {
    SetDac(s, i, static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
           static_cast<uint8_t>(63 - (i & 63)));
  }
}
inline uint32_t DistinctColour(int i) {
  return Rgb(static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
             static_cast<uint8_t>(63 - (i & 63)));
}

}  // namespace platform::vga::testing
