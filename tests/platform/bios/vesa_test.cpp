#include <gtest/gtest.h>

#include <string>

#include "bench.h"

namespace platform::bios::testing {
namespace {

Registers Vesa(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.es = 0x3000, r.di = 0x0000;
  Intr(0x10, r);
  return r;
}

std::string RomString(Bench& b, FarPtr at) {
  std::string s;
  for (char c; (c = static_cast<char>(b.Ram(at))) != 0 && s.size() < 80; at += 1) s += c;
  return s;
}

TEST(Vesa, ControllerInformation) {
  struct Case {
    const char* profile;
    uint16_t memory_64k;
    std::vector<uint16_t> modes;
  };
  const Case cases[] = {{"svga", 8, {0x100, 0x101, 0x103}}, {"svga256", 4, {0x100}}};
  for (const Case& c : cases) {
    Bench b(c.profile);
    const Registers r = Vesa(0x4F00);
    EXPECT_EQ(r.ax, 0x004F) << c.profile;
    const FarPtr info{0x3000, 0};
    EXPECT_EQ(RomString(b, info).substr(0, 4), "VESA");
    EXPECT_EQ(b.RamWord(info + 4), 0x0102);
    const FarPtr oem{b.RamWord(info + 8), b.RamWord(info + 6)};
    EXPECT_EQ(oem.seg, kVideoRomSegment);
    EXPECT_FALSE(RomString(b, oem).empty());
    FarPtr list{b.RamWord(info + 0x10), b.RamWord(info + 0x0E)};
    std::vector<uint16_t> modes;
    for (uint16_t m; (m = b.RamWord(list)) != 0xFFFF && modes.size() < 16; list += 2) {
      modes.push_back(m);
    }
    EXPECT_EQ(modes, c.modes) << c.profile;
    EXPECT_EQ(b.RamWord(info + 0x12), c.memory_64k) << c.profile;
  }
}

TEST(Vesa, ModeInformation) {
  struct Case {
    uint16_t mode;
    uint16_t pitch, width, height;
    uint8_t pages_minus_1;  // on 512 KB
  };
  const Case cases[] = {
      {0x100, 640, 640, 400, 1}, {0x101, 640, 640, 480, 0}, {0x103, 800, 800, 600, 0}};
  for (const Case& c : cases) {
    Bench b("svga");
    const Registers r = Vesa(0x4F01, 0, c.mode);
    ASSERT_EQ(r.ax, 0x004F) << c.mode;
    const FarPtr m{0x3000, 0};
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(b.RamWord(m) & 0x19, 0x19);  // supported, colour, graphics
    EXPECT_EQ(b.Ram(m + 2) & 0x07, 0x07);  // window A readable and writable
    EXPECT_EQ(b.Ram(m + 3), 0x00);         // no window B
    EXPECT_EQ(b.RamWord(m + 4), 64);       // granularity
    EXPECT_EQ(b.RamWord(m + 6), 64);       // size
    EXPECT_EQ(b.RamWord(m + 8), 0xA000);
    EXPECT_EQ(b.RamWord(m + 0x10), c.pitch);
    EXPECT_EQ(b.RamWord(m + 0x12), c.width);
    EXPECT_EQ(b.RamWord(m + 0x14), c.height);
    EXPECT_EQ(b.Ram(m + 0x18), 1);     // planes
    EXPECT_EQ(b.Ram(m + 0x19), 8);     // bits per pixel
    EXPECT_EQ(b.Ram(m + 0x1A), 1);     // banks
    EXPECT_EQ(b.Ram(m + 0x1B), 0x04);  // packed pixel
    EXPECT_EQ(b.Ram(m + 0x1D), c.pages_minus_1);
    // The far window function is a callable entry.
    const FarPtr fn{b.RamWord(m + 0x0E), b.RamWord(m + 0x0C)};
    EXPECT_TRUE(b.machine.IsHandler(fn));
  }
  Bench small("svga256");
  EXPECT_EQ(Vesa(0x4F01, 0, 0x101).ax, 0x014F);
  EXPECT_EQ(Vesa(0x4F01, 0, 0x105).ax, 0x014F);
}

TEST(Vesa, SetAndGetMode) {
  Bench b("svga");
  EXPECT_EQ(Vesa(0x4F02, 0x0101).ax, 0x004F);
  Registers r = Vesa(0x4F03);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(r.bx, 0x0101);
  // Bit 15 keeps memory.
  const int clears = b.adapter.clears;
  EXPECT_EQ(Vesa(0x4F02, 0x8100).ax, 0x004F);
  EXPECT_EQ(b.adapter.clears, clears);
  EXPECT_EQ(Vesa(0x4F03).bx, 0x0100);
  // Standard BIOS modes through the VESA call.
  EXPECT_EQ(Vesa(0x4F02, 0x0003).ax, 0x004F);
  EXPECT_EQ(b.Bda(0x49), 0x03);
  EXPECT_EQ(b.adapter.seq[0x0F], 0x00);
  EXPECT_EQ(Vesa(0x4F03).bx, 0x0003);
  // A failed set leaves the mode.
  EXPECT_EQ(Vesa(0x4F02, 0x0105).ax, 0x014F);
  EXPECT_EQ(b.Bda(0x49), 0x03);
}

TEST(Vesa, WindowPositionIsTheBankRegister) {
  Bench b("svga");
  Vesa(0x4F02, 0x0101);
  EXPECT_EQ(b.adapter.seq[0x0E], 0);
  EXPECT_EQ(Vesa(0x4F05, 0x0000, 0, 3).ax, 0x004F);
  EXPECT_EQ(b.adapter.seq[0x0E], 3);
  Registers r = Vesa(0x4F05, 0x0100);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(r.dx, 3);
  EXPECT_EQ(Vesa(0x4F05, 0x0001, 0, 1).ax, 0x014F);  // window B
  EXPECT_EQ(Vesa(0x4F05, 0x0000, 0, 8).ax, 0x014F);  // past 512 KB
  EXPECT_EQ(b.adapter.seq[0x0E], 3);
  // The same through the far entry of the mode information.
  Vesa(0x4F01, 0, 0x101);
  const FarPtr fn{b.RamWord(FarPtr{0x3000, 0x0E}), b.RamWord(FarPtr{0x3000, 0x0C})};
  Registers call;
  call.bx = 0x0000, call.dx = 5;
  b.machine.CallFar(fn, call);
  EXPECT_EQ(call.ax, 0x004F);
  EXPECT_EQ(b.adapter.seq[0x0E], 5);
  // A mode set puts the window back at the start.
  Vesa(0x4F02, 0x0100);
  EXPECT_EQ(b.adapter.seq[0x0E], 0);
}

TEST(Vesa, BoardsWithoutVesaLeaveAxAlone) {
  for (const char* profile : {"vga", "svga-bios", "svga-late", "ega"}) {
    Bench b(profile);
    for (uint16_t ax : {0x4F00, 0x4F01, 0x4F02, 0x4F03, 0x4F05}) {
      const Registers r = Vesa(ax, 0x0100, 0x0100, 0x0001);
      EXPECT_EQ(r.ax, ax) << profile;
      EXPECT_EQ(r.bx, 0x0100) << profile;
    }
    EXPECT_EQ(b.Ram(FarPtr{0x3000, 0}), 0) << profile;  // no block written
  }
}

}  // namespace
}  // namespace platform::bios::testing
