#include "platform/bios/video_modes.h"

namespace platform::bios {
namespace {

// Attribute Controller palettes 00h-0Fh and the five control registers.
constexpr std::array<uint8_t, 21> kAttrText = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                               0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                               0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
constexpr std::array<uint8_t, 21> kAttrMono = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                               0x08, 0x10, 0x18, 0x18, 0x18, 0x18, 0x18,
                                               0x18, 0x18, 0x0E, 0x00, 0x0F, 0x08, 0x00};
constexpr std::array<uint8_t, 21> kAttrCga4 = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06,
                                               0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                               0x16, 0x17, 0x01, 0x00, 0x03, 0x00, 0x00};
constexpr std::array<uint8_t, 21> kAttrCga2 = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                               0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                               0x17, 0x17, 0x01, 0x00, 0x01, 0x00, 0x00};
constexpr std::array<uint8_t, 21> kAttr200 = {  // 0Dh, 0Eh: CGA-style intensity in bit 4
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12,
    0x13, 0x14, 0x15, 0x16, 0x17, 0x01, 0x00, 0x0F, 0x00, 0x00};
constexpr std::array<uint8_t, 21> kAttrEga = {  // 10h, 12h: the EGA's 64-colour defaults
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00};
constexpr std::array<uint8_t, 21> kAttrMono2 = {  // 11h: every set pixel white
    0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00};
constexpr std::array<uint8_t, 21> kAttr256 = {  // 13h: bit 6 of 10h, 8-bit pixels
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
    0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};

constexpr std::array<uint8_t, 9> kGcText = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
constexpr std::array<uint8_t, 9> kGcMonoText = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x10, 0x0A, 0x00, 0xFF};
constexpr std::array<uint8_t, 9> kGcCga4 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
constexpr std::array<uint8_t, 9> kGcCga2 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF};
constexpr std::array<uint8_t, 9> kGcPlanar = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
constexpr std::array<uint8_t, 9> kGc256 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};

// CRTC 00h-18h. Horizontal timing of 40-column modes (2Dh total) or 80-column
// modes (5Fh); vertical 400 lines (BFh/1Fh), 350 (BFh/1Fh, 83h..) or 480 (0Bh/3Eh).
constexpr std::array<uint8_t, 25> kCrtc40Text = {
    0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc80Text = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtcMonoText = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x0F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtcCga4 = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                               0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                               0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF};
constexpr std::array<uint8_t, 25> kCrtcCga2 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                               0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                               0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc0D = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                             0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc0E = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                             0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc350 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                              0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0x85,
                                              0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc480 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00,
                                              0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEA, 0x8C,
                                              0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtc13 = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                             0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                             0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

// Sequencer 00h-04h: 00h is written as 03h (out of reset) after the others.
constexpr std::array<uint8_t, 5> kSeq40Text = {0x03, 0x08, 0x03, 0x00, 0x02};
constexpr std::array<uint8_t, 5> kSeq80Text = {0x03, 0x00, 0x03, 0x00, 0x02};
constexpr std::array<uint8_t, 5> kSeqCga4 = {0x03, 0x09, 0x03, 0x00, 0x02};
constexpr std::array<uint8_t, 5> kSeqCga2 = {0x03, 0x01, 0x01, 0x00, 0x06};
constexpr std::array<uint8_t, 5> kSeq0D = {0x03, 0x09, 0x0F, 0x00, 0x06};
constexpr std::array<uint8_t, 5> kSeqPlanar = {0x03, 0x01, 0x0F, 0x00, 0x06};
constexpr std::array<uint8_t, 5> kSeq13 = {0x03, 0x01, 0x0F, 0x00, 0x0E};

using D = DacDefault;

// clang-format off
const ModeParams kModes[] = {
  // num  text   mono   seg    col  rows ch  regen   scan clr  pg dac       mctl  pal  ext  w    h    bpl
  {0x00, true,  false, 0xB800, 40, 24, 16, 0x0800, 2, 16,  8, D::kEga64,  0x2C, 0x30, 0, 0,   0,   0,
   {0x67, kSeq40Text, kCrtc40Text, kGcText, kAttrText}},
  {0x01, true,  false, 0xB800, 40, 24, 16, 0x0800, 2, 16,  8, D::kEga64,  0x28, 0x30, 0, 0,   0,   0,
   {0x67, kSeq40Text, kCrtc40Text, kGcText, kAttrText}},
  {0x02, true,  false, 0xB800, 80, 24, 16, 0x1000, 2, 16,  8, D::kEga64,  0x2D, 0x30, 0, 0,   0,   0,
   {0x67, kSeq80Text, kCrtc80Text, kGcText, kAttrText}},
  {0x03, true,  false, 0xB800, 80, 24, 16, 0x1000, 2, 16,  8, D::kEga64,  0x29, 0x30, 0, 0,   0,   0,
   {0x67, kSeq80Text, kCrtc80Text, kGcText, kAttrText}},
  {0x04, false, false, 0xB800, 40, 24,  8, 0x4000, 2,  4,  1, D::kCga16,  0x2A, 0x30, 0, 320, 200, 80,
   {0x63, kSeqCga4, kCrtcCga4, kGcCga4, kAttrCga4}},
  {0x05, false, false, 0xB800, 40, 24,  8, 0x4000, 2,  4,  1, D::kCga16,  0x2E, 0x30, 0, 320, 200, 80,
   {0x63, kSeqCga4, kCrtcCga4, kGcCga4, kAttrCga4}},
  {0x06, false, false, 0xB800, 80, 24,  8, 0x4000, 2,  2,  1, D::kCga16,  0x1E, 0x3F, 0, 640, 200, 80,
   {0x63, kSeqCga2, kCrtcCga2, kGcCga2, kAttrCga2}},
  {0x07, true,  true,  0xB000, 80, 24, 16, 0x1000, 2,  0,  8, D::kMono,   0x29, 0x30, 0, 0,   0,   0,
   {0x66, kSeq80Text, kCrtcMonoText, kGcMonoText, kAttrMono}},
  {0x0D, false, false, 0xA000, 40, 24,  8, 0x2000, 2, 16,  8, D::kCga16,  0x29, 0x30, 0, 320, 200, 40,
   {0x63, kSeq0D, kCrtc0D, kGcPlanar, kAttr200}},
  {0x0E, false, false, 0xA000, 80, 24,  8, 0x4000, 2, 16,  4, D::kCga16,  0x29, 0x30, 0, 640, 200, 80,
   {0x63, kSeqPlanar, kCrtc0E, kGcPlanar, kAttr200}},
  {0x10, false, false, 0xA000, 80, 24, 14, 0x8000, 1, 16,  2, D::kEga64,  0x29, 0x30, 0, 640, 350, 80,
   {0xA3, kSeqPlanar, kCrtc350, kGcPlanar, kAttrEga}},
  {0x11, false, false, 0xA000, 80, 29, 16, 0xA000, 3,  2,  1, D::kEga64,  0x29, 0x30, 0, 640, 480, 80,
   {0xE3, kSeqPlanar, kCrtc480, kGcPlanar, kAttrMono2}},
  {0x12, false, false, 0xA000, 80, 29, 16, 0xA000, 3, 16,  1, D::kEga64,  0x29, 0x30, 0, 640, 480, 80,
   {0xE3, kSeqPlanar, kCrtc480, kGcPlanar, kAttrEga}},
  {0x13, false, false, 0xA000, 40, 24,  8, 0xFA00, 2, 256, 1, D::kVga256, 0x29, 0x30, 0, 320, 200, 320,
   {0x63, kSeq13, kCrtc13, kGc256, kAttr256}},
};
// clang-format on

// The 256-colour SuperVGA modes start from mode 13h: chain-4, 8-bit pixels,
// graphics at A000h, with 8 pixels per character clock and byte addressing.
ModeParams SuperBase(uint8_t number) {
  ModeParams p = *FindStandardMode(0x13);
  p.number = number;
  p.columns = 80;
  p.char_height = 16;
  p.extended = vga::kExtendedModeWide;
  p.pages = 1;
  RegisterSet& r = p.regs;
  r.crtc[0x09] = 0x40;  // no double scan; bit 6: line compare bit 9
  r.crtc[0x13] = 0x50;  // 160 bytes a line in each plane
  r.crtc[0x14] = 0x00;  // no doubleword addressing
  r.crtc[0x17] = 0xE3;  // bit 6: byte addressing
  return p;
}

}  // namespace

const ModeParams* FindStandardMode(uint8_t mode) {
  for (const ModeParams& p : kModes) {
    if (p.number == mode) return &p;
  }
  return nullptr;
}

uint32_t SuperVgaBytes(SuperSize size) {
  switch (size) {
    case SuperSize::k640x400:
      return 640u * 400;
    case SuperSize::k640x480:
      return 640u * 480;
    case SuperSize::k800x600:
      return 800u * 600;
  }
  return 0;
}

ModeParams SuperVgaMode(SuperSize size, uint8_t number) {
  ModeParams p = SuperBase(number);
  RegisterSet& r = p.regs;
  switch (size) {
    case SuperSize::k640x400:
      // Mode 13h's 400-line vertical timing, each line shown once.
      p.rows_minus_1 = 24;
      p.regen_size = 0xFA00;  // one 64 KB bank holds the 64000-byte first part
      p.scan_lines = 2;
      p.width = 640, p.height = 400, p.bytes_per_line = 640;
      break;
    case SuperSize::k640x480:
      // Mode 12h's 480-line timing and sync polarity.
      r.misc = 0xE3;
      r.crtc[0x06] = 0x0B, r.crtc[0x07] = 0x3E, r.crtc[0x10] = 0xEA, r.crtc[0x11] = 0x8C;
      r.crtc[0x12] = 0xDF, r.crtc[0x15] = 0xE7, r.crtc[0x16] = 0x04;
      p.rows_minus_1 = 29;
      p.regen_size = 0;  // 300 KB: more than the 16-bit field holds
      p.scan_lines = 3;
      p.width = 640, p.height = 480, p.bytes_per_line = 640;
      break;
    case SuperSize::k800x600:
      // 800x600 at 56 Hz: dot clock 36 MHz (clock select 2), 128 character
      // clocks of 8 dots a line (100 shown), 625 lines (600 shown), both syncs positive.
      r.misc = 0x2B;  // clock 2, RAM enabled, colour I/O, page bit, +hsync +vsync
      r.crtc = {0x7B, 0x63, 0x64, 0x9F, 0x67, 0x90, 0x6F, 0xF0, 0x00, 0x60, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x00, 0x59, 0x8B, 0x57, 0x64, 0x00, 0x58, 0x6F, 0xE3, 0xFF};
      p.columns = 100;
      p.rows_minus_1 = 36;
      p.regen_size = 0;
      p.scan_lines = 3;  // nearest the field offers
      p.width = 800, p.height = 600, p.bytes_per_line = 800;
      break;
  }
  return p;
}

std::array<uint8_t, 256 * 3> DefaultDac(DacDefault which) {
  std::array<uint8_t, 256 * 3> dac{};
  const auto set = [&dac](int i, int r, int g, int b) {
    dac[i * 3] = static_cast<uint8_t>(r);
    dac[i * 3 + 1] = static_cast<uint8_t>(g);
    dac[i * 3 + 2] = static_cast<uint8_t>(b);
  };
  switch (which) {
    case DacDefault::kEga64:
      for (int i = 0; i < 64; ++i) {
        // rgbRGB: primary bits two thirds, secondary bits one third.
        set(i, 42 * ((i >> 2) & 1) + 21 * ((i >> 5) & 1), 42 * ((i >> 1) & 1) + 21 * ((i >> 4) & 1),
            42 * (i & 1) + 21 * ((i >> 3) & 1));
      }
      break;
    case DacDefault::kCga16:
      for (int i = 0; i < 64; ++i) {
        const int bright = 21 * ((i >> 4) & 1);
        int g = 42 * ((i >> 1) & 1) + bright;
        if ((i & 0x17) == 0x06) g = 21;  // brown, not dark yellow
        set(i, 42 * ((i >> 2) & 1) + bright, g, 42 * (i & 1) + bright);
      }
      break;
    case DacDefault::kMono:
      for (int i = 0; i < 64; ++i) {
        const int v = 42 * ((i >> 3) & 1) + 21 * ((i >> 4) & 1);
        set(i, v, v, v);
      }
      break;
    case DacDefault::kVga256: {
      const std::array<uint8_t, 48> cga16 = {0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42,
                                             42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
                                             21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63,
                                             63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
      for (int i = 0; i < 16; ++i) set(i, cga16[i * 3], cga16[i * 3 + 1], cga16[i * 3 + 2]);
      const std::array<uint8_t, 16> greys = {0,  5,  8,  11, 14, 17, 20, 24,
                                             28, 32, 36, 40, 45, 50, 56, 63};
      for (int i = 0; i < 16; ++i) set(16 + i, greys[i], greys[i], greys[i]);
      // Three intensities, each with three saturations, each a 24-step hue
      // circle from blue through magenta, red, yellow, green and cyan.
      constexpr uint8_t kLevels[3][3][5] = {
          {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
          {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
          {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
      };
      int i = 32;
      for (const auto& intensity : kLevels) {
        for (const auto& v : intensity) {
          // One component rises while another is full, then the full one falls.
          for (int step = 0; step < 24; ++step) {
            const int phase = step / 4, k = step % 4;
            const int up = v[k], down = v[4 - k], lo = v[0], hi = v[4];
            switch (phase) {
              case 0:
                set(i, up, lo, hi);
                break;  // blue -> magenta
              case 1:
                set(i, hi, lo, down);
                break;  // magenta -> red
              case 2:
                set(i, hi, up, lo);
                break;  // red -> yellow
              case 3:
                set(i, down, hi, lo);
                break;  // yellow -> green
              case 4:
                set(i, lo, hi, up);
                break;  // green -> cyan
              case 5:
                set(i, lo, down, hi);
                break;  // cyan -> blue
            }
            ++i;
          }
        }
      }
      break;  // 248-255 stay black
    }
  }
  return dac;
}

}  // namespace platform::bios
