// Mode sets against the fake adapter: the register files left behind, the DAC,
// the BIOS data area and what happens to video memory.
#include <gtest/gtest.h>

#include "bench.h"
#include "platform/bios/font.h"
#include "tests/support/builders.h"

namespace platform::bios::testing {
namespace {

using support::kStandardModes;
using support::StandardMode;

// Reads every register back through the ports, as a program would.
StandardMode ReadBack(uint8_t mode) {
  StandardMode got{};
  got.mode = mode;
  got.misc = In(0x3CC);
  for (uint8_t i = 0; i < 5; ++i) Out(0x3C4, i), got.seq[i] = In(0x3C5);
  const uint16_t crtc = (got.misc & 1) ? 0x3D4 : 0x3B4;
  for (uint8_t i = 0; i < 25; ++i) Out(crtc, i), got.crtc[i] = In(crtc + 1);
  for (uint8_t i = 0; i < 9; ++i) Out(0x3CE, i), got.gc[i] = In(0x3CF);
  for (uint8_t i = 0; i < 21; ++i) {
    In(crtc + 6);
    Out(0x3C0, static_cast<uint8_t>(i | 0x20));
    got.attr[i] = In(0x3C1);
  }
  In(crtc + 6);
  return got;
}

TEST(ModeSet, RegistersMatchTheStandardTables) {
  for (const StandardMode& want : kStandardModes) {
    Bench b("vga");
    b.Int10(0x0013);  // start from another mode, so every register has to change back
    b.Int10(want.mode == 0x13 ? 0x0003 : 0x0013);
    b.Int10(want.mode);
    const StandardMode got = ReadBack(want.mode);
    SCOPED_TRACE("mode " + std::to_string(want.mode));
    EXPECT_EQ(got.misc, want.misc);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.seq[i], want.seq[i]) << "sequencer " << i;
    for (int i = 0; i < 25; ++i) EXPECT_EQ(got.crtc[i], want.crtc[i]) << "CRTC " << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got.gc[i], want.gc[i]) << "graphics " << i;
    for (int i = 0; i < 21; ++i) EXPECT_EQ(got.attr[i], want.attr[i]) << "attribute " << i;
  }
}

TEST(ModeSet, CrtcIsUnlockedBeforeItsTimingIsWritten) {
  Bench b("vga");
  b.Int10(0x0013);
  b.adapter.writes.clear();
  b.Int10(0x0003);
  // The first CRTC data write goes to 11h and clears its protect bit.
  int index = -1;
  for (const auto& w : b.adapter.writes) {
    if (w.port == 0x3D4) index = w.value;
    if (w.port == 0x3D5) {
      EXPECT_EQ(index, 0x11);
      EXPECT_EQ(w.value & 0x80, 0);
      break;
    }
  }
  // The sequencer is held in reset while the clock (Misc Output) changes.
  int reset_at = -1, misc_at = -1, release_at = -1;
  int seq_index = -1;
  for (int i = 0; i < static_cast<int>(b.adapter.writes.size()); ++i) {
    const auto& w = b.adapter.writes[i];
    if (w.port == 0x3C4) seq_index = w.value;
    if (w.port == 0x3C5 && seq_index == 0 && w.value == 0x01 && reset_at < 0) reset_at = i;
    if (w.port == 0x3C2 && misc_at < 0) misc_at = i;
    if (w.port == 0x3C5 && seq_index == 0 && w.value == 0x03 && misc_at >= 0 && release_at < 0) {
      release_at = i;
    }
  }
  EXPECT_LT(reset_at, misc_at);
  EXPECT_LT(misc_at, release_at);
}

TEST(ModeSet, TheMonochromeModeUsesTheMonochromePorts) {
  Bench b("vga");
  b.Int10(0x0007);
  EXPECT_EQ(b.adapter.misc & 1, 0);
  EXPECT_EQ(b.BdaWord(0x63), 0x3B4);
  Out(0x3B4, 0x09);
  EXPECT_EQ(In(0x3B5), 0x4F);  // 16-line characters
  b.Int10(0x0003);
  EXPECT_EQ(b.BdaWord(0x63), 0x3D4);
}

// Default DAC values worked out from the documented layout of the 256-colour
// palette: 16 EGA colours, 16 greys, 3 x 3 x 24 hues, 8 black.
TEST(ModeSet, Mode13LoadsTheDefault256ColourPalette) {
  struct Case {
    int index;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},   {8, 21, 21, 21},
      {9, 21, 21, 63},   {14, 63, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},     {17, 5, 5, 5},
      {23, 24, 24, 24},  {31, 63, 63, 63},  {32, 0, 0, 63},    {33, 16, 0, 63},   {36, 63, 0, 63},
      {40, 63, 0, 0},    {44, 63, 63, 0},   {48, 0, 63, 0},    {52, 0, 63, 63},   {55, 0, 16, 63},
      {56, 31, 31, 63},  {60, 63, 31, 63},  {80, 45, 45, 63},  {103, 45, 49, 63}, {104, 0, 0, 28},
      {112, 28, 0, 0},   {128, 14, 14, 28}, {152, 20, 20, 28}, {176, 0, 0, 16},   {200, 8, 8, 16},
      {224, 11, 11, 16}, {247, 11, 12, 16}, {248, 0, 0, 0},    {255, 0, 0, 0},
  };
  Bench b("vga");
  b.Int10(0x0013);
  EXPECT_EQ(In(0x3C6), 0xFF);
  for (const Case& c : cases) {
    Out(0x3C7, static_cast<uint8_t>(c.index));
    const uint8_t r = In(0x3C9), g = In(0x3C9), bl = In(0x3C9);
    EXPECT_EQ(r, c.r) << "entry " << c.index;
    EXPECT_EQ(g, c.g) << "entry " << c.index;
    EXPECT_EQ(bl, c.b) << "entry " << c.index;
  }
}

TEST(ModeSet, TextModesLoadTheSixtyFourColourPalette) {
  Bench b("vga");
  b.Int10(0x0003);
  // Attribute 06h selects DAC 14h (brown), 07h DAC 07h, 08h..0Fh DAC 38h..3Fh.
  struct Case {
    int index;
    uint8_t r, g, b;
  };
  const Case cases[] = {{0x00, 0, 0, 0},    {0x01, 0, 0, 42},   {0x07, 42, 42, 42},
                        {0x14, 42, 21, 0},  {0x38, 21, 21, 21}, {0x39, 21, 21, 63},
                        {0x3E, 63, 63, 21}, {0x3F, 63, 63, 63}};
  for (const Case& c : cases) {
    Out(0x3C7, static_cast<uint8_t>(c.index));
    EXPECT_EQ(In(0x3C9), c.r) << "entry " << c.index;
    EXPECT_EQ(In(0x3C9), c.g) << "entry " << c.index;
    EXPECT_EQ(In(0x3C9), c.b) << "entry " << c.index;
  }
}

TEST(ModeSet, BiosDataAreaDescribesTheMode) {
  struct Case {
    uint8_t mode;
    uint16_t columns, regen;
    uint8_t rows_minus_1;
    uint16_t char_height, crtc_port;
  };
  const Case cases[] = {
      {0x00, 40, 0x0800, 24, 16, 0x3D4}, {0x03, 80, 0x1000, 24, 16, 0x3D4},
      {0x07, 80, 0x1000, 24, 16, 0x3B4}, {0x0D, 40, 0x2000, 24, 8, 0x3D4},
      {0x10, 80, 0x8000, 24, 14, 0x3D4}, {0x12, 80, 0xA000, 29, 16, 0x3D4},
      {0x13, 40, 0xFA00, 24, 8, 0x3D4},
  };
  for (const Case& c : cases) {
    Bench b("vga");
    b.Int10(0x0200, 0, 0, 0x0505);  // cursor somewhere, to see it reset
    b.Int10(c.mode);
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(b.Bda(0x49), c.mode);
    EXPECT_EQ(b.BdaWord(0x4A), c.columns);
    EXPECT_EQ(b.BdaWord(0x4C), c.regen);
    EXPECT_EQ(b.BdaWord(0x4E), 0);
    EXPECT_EQ(b.BdaWord(0x50), 0);
    EXPECT_EQ(b.BdaWord(0x60), 0x0607);
    EXPECT_EQ(b.Bda(0x62), 0);
    EXPECT_EQ(b.BdaWord(0x63), c.crtc_port);
    EXPECT_EQ(b.Bda(0x84), c.rows_minus_1);
    EXPECT_EQ(b.BdaWord(0x85), c.char_height);
    EXPECT_EQ(b.Bda(0x87) & 0x80, 0);
    EXPECT_EQ(b.Bda(0x89) & 0x11, 0x11);  // VGA active, 400-line text
    const Registers r = b.Int10(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
  }
}

TEST(ModeSet, MemoryIsClearedUnlessBit7AsksToKeepIt) {
  Bench b("vga");
  b.Int10(0x0013);
  const int clears = b.adapter.clears;
  b.adapter.window[5] = 0x42;
  b.Int10(0x0093);  // 13h, keep memory
  EXPECT_EQ(b.adapter.clears, clears);
  EXPECT_EQ(b.adapter.window[5], 0x42);
  EXPECT_EQ(b.Bda(0x49), 0x13);
  EXPECT_EQ(b.Bda(0x87) & 0x80, 0x80);
  EXPECT_EQ(b.Int10(0x0F00).al(), 0x93);
  b.Int10(0x0013);
  EXPECT_EQ(b.adapter.clears, clears + 1);
  EXPECT_EQ(b.Int10(0x0F00).al(), 0x13);
}

TEST(ModeSet, TextModesGetBlankCellsAndTheFontInPlane2) {
  Bench b("vga");
  b.Int10(0x0003);
  EXPECT_EQ(b.adapter.planes[0][0], 0x20);
  EXPECT_EQ(b.adapter.planes[1][0], 0x07);
  EXPECT_EQ(b.adapter.planes[0][3999], 0x20);
  const Fonts& f = RomFonts();
  // 32 bytes a character slot: 16 glyph rows, then 16 empty.
  for (int code : {0x00, 0x41, 0xC4, 0xDB, 0xFF}) {
    for (int row = 0; row < 32; ++row) {
      const uint8_t want = row < 16 ? f.font8x16[code * 16 + row] : 0;
      EXPECT_EQ(b.adapter.planes[2][code * 32 + row], want) << code << " row " << row;
    }
  }
}

TEST(ModeSet, UnknownModesChangeNothing) {
  for (const char* profile : {"vga", "svga", "ega"}) {
    Bench b(profile);
    b.Int10(0x0013);
    const int clears = b.adapter.clears;
    b.adapter.writes.clear();
    for (uint8_t mode : {0x08, 0x0F, 0x14, 0x5E, 0x79, 0x7F}) {
      const Registers r = b.Int10(mode, 0x1234, 0x5678, 0x9ABC);
      EXPECT_EQ(r.ax, mode) << profile;
      EXPECT_EQ(r.bx, 0x1234) << profile;
    }
    EXPECT_TRUE(b.adapter.writes.empty()) << profile;
    EXPECT_EQ(b.adapter.clears, clears) << profile;
    EXPECT_EQ(b.Bda(0x49), 0x13) << profile;
  }
}

TEST(ModeSet, TheBoardStartsInMode3) {
  Bench b("svga");
  EXPECT_EQ(b.Bda(0x49), 0x03);
  EXPECT_EQ(b.adapter.misc, 0x67);
  EXPECT_EQ(b.adapter.seq[0x0F], 0x00);  // the extended mode is off
}

}  // namespace
}  // namespace platform::bios::testing
