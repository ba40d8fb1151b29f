// Pictures stored through the adapter's CPU path (chain-4, Map Mask, odd/even,
// the 128 KB window) and shown by scan-out: both sides agree on the memory layout.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/vga/profile.h"
#include "platform/vga/scanout.h"
#include "platform/vga/vga.h"
#include "tests/platform/vga/scanout/vga_modes.h"

namespace platform::vga {
namespace {

using namespace testing;

// Puts a mode's registers and DAC into the adapter, keeping its video memory.
void Install(Vga& vga, const VgaState& mode) {
  VgaState& s = vga.state_for_test();
  s.misc_output = mode.misc_output;
  s.seq = mode.seq;
  s.seq_extended_mode = mode.seq_extended_mode;
  s.gc = mode.gc;
  s.crtc = mode.crtc;
  s.attr = mode.attr;
  s.attr_index = mode.attr_index;
  s.dac = mode.dac;
  s.dac_mask = mode.dac_mask;
  ++s.dac_generation;
  s.latched_start = mode.latched_start;
  s.latched_pan = mode.latched_pan;
}

FarPtr Window(uint32_t offset) {
  return FarPtr{static_cast<uint16_t>(0xA000 + (offset >> 4)), static_cast<uint16_t>(offset & 15)};
}

TEST(ThroughTheAdapter, Mode13hChain4Stores) {
  Machine m;
  Vga vga(m, *FindAdapterProfile("vga"));
  VgaState mode = Mode13h();
  SetDistinctPalette(mode);
  Install(vga, mode);
  auto image = [](int x, int y) { return static_cast<uint8_t>((x + 3 * y) & 0xFF); };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      WriteMem8(FarPtr{0xA000, static_cast<uint16_t>(y * 320 + x)}, image(x, y));
  }
  Frame f;
  RenderFrame(vga.state(), 0, f);
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(f.pixels[y * 320 + x], DistinctColour(image(x, y / 2))) << x << ", " << y;
    }
  }
}

TEST(ThroughTheAdapter, UnchainedPagesWrittenPlaneByPlane) {
  Machine m;
  Vga vga(m, *FindAdapterProfile("vga"));
  VgaState mode = Unchained320x200();
  SetDistinctPalette(mode);
  Install(vga, mode);
  auto image = [](int page, int x, int y) {
    return static_cast<uint8_t>(page * 64 + (x ^ y) % 61);
  };
  for (int page = 0; page < 4; ++page) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        OutW(0x3C4, static_cast<uint16_t>(0x02 | (1 << (x & 3)) << 8));  // Map Mask
        WriteMem8(Window(page * 16000 + y * 80 + x / 4), image(page, x, y));
      }
    }
  }
  for (int page = 0; page < 4; ++page) {
    vga.state_for_test().latched_start = static_cast<uint16_t>(page * 16000);
    Frame f;
    RenderFrame(vga.state(), 0, f);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(f.pixels[y * 320 + x], DistinctColour(image(page, x, y / 2)))
            << "page " << page << " at " << x << ", " << y;
      }
    }
  }
}

TEST(ThroughTheAdapter, SuperVgaSecondPageThroughThe128KWindow) {
  Machine m;
  Vga vga(m, *FindAdapterProfile("svga"));
  VgaState mode = SuperVga640x400(vga.state().plane_size);
  SetDistinctPalette(mode);
  mode.gc[0x06] = 0x01;  // memory map 0: A000h-BFFFh, 128 KB
  // Start address 64000 (FA00h) in CRTC 0Ch/0Dh, so that every retrace latches it again.
  mode.crtc[0x0C] = 0xFA;
  mode.crtc[0x0D] = 0x00;
  mode.latched_start = 64000;
  Install(vga, mode);
  ASSERT_EQ(vga.state().plane_size, 0x20000u);
  auto image = [](int x, int y) { return static_cast<uint8_t>((x / 2 + y) % 200); };
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      OutW(0x3C4, static_cast<uint16_t>(0x02 | (1 << (x & 3)) << 8));
      WriteMem8(Window(64000 + y * 160 + x / 4), image(x, y));
    }
  }
  Frame f;
  RenderFrame(vga.state(), 0, f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(f.pixels[y * 640 + x], DistinctColour(image(x, y))) << x << ", " << y;
    }
  }
}

TEST(ThroughTheAdapter, TextCellsStoredAtB800) {
  Machine m;
  Vga vga(m, *FindAdapterProfile("vga"));
  VgaState mode = Mode03h();
  SetDistinctPalette(mode);
  mode.crtc[0x0A] = 0x20;  // no cursor
  Install(vga, mode);
  // Glyph 41h: the left four dots on every line, in plane 2 at 41h x 32.
  std::vector<uint8_t> glyph(16, 0xF0);
  vga.LoadPlane(2, 0x41 * 32, glyph);
  WriteMem8(FarPtr{0xB800, 2 * 81}, 0x41);      // row 1, column 1
  WriteMem8(FarPtr{0xB800, 2 * 81 + 1}, 0x1E);  // yellow on blue
  Frame f;
  RenderFrame(vga.state(), 0, f);
  ASSERT_EQ(f.width, 720);
  // Mode 03h palette: yellow (14) is DAC 3Eh, blue (1) is DAC 01h.
  for (int line = 0; line < 16; ++line) {
    const int y = 16 + line;
    for (int dot = 0; dot < 9; ++dot) {
      EXPECT_EQ(f.pixels[y * 720 + 9 + dot], DistinctColour(dot < 4 ? 0x3E : 0x01))
          << "line " << line << " dot " << dot;
    }
  }
}

}  // namespace
}  // namespace platform::vga
