// The video BIOS on the emulated VGA adapter itself: registers as the adapter
// decoded them, text in the planes, the picture scan-out makes, SuperVGA banks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/bios/bios_data.h"
#include "platform/bios/font.h"
#include "platform/bios/video_bios.h"
#include "platform/core/bus.h"
#include "platform/vga/scanout.h"
#include "platform/vga/vga.h"
#include "tests/support/builders.h"

namespace platform::bios::testing {
namespace {

using support::kStandardModes;
using support::StandardMode;

struct Pc {
  explicit Pc(const std::string& profile)
      : vga(machine, *vga::FindAdapterProfile(profile)), bios(machine, vga) {}
  Registers Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    Intr(0x10, r);
    return r;
  }
  // Start address and panning take effect at the next vertical retrace.
  vga::Frame Show() {
    machine.SafePoint(25 * kNsPerMs);
    vga::Frame frame;
    vga::RenderFrame(vga.state(), 0, frame);
    return frame;
  }
  Machine machine;
  vga::Vga vga;
  VideoBios bios;
};

void ExpectMode(const vga::VgaState& s, const StandardMode& want) {
  SCOPED_TRACE("mode " + std::to_string(want.mode));
  EXPECT_EQ(s.misc_output, want.misc);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.seq[i], want.seq[i]) << "sequencer " << i;
  for (int i = 0; i < 25; ++i) EXPECT_EQ(s.crtc[i], want.crtc[i]) << "CRTC " << i;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.gc[i], want.gc[i]) << "graphics " << i;
  for (int i = 0; i < 21; ++i) EXPECT_EQ(s.attr[i], want.attr[i]) << "attribute " << i;
  EXPECT_EQ(s.attr_index & 0x20, 0x20);  // the screen is on
}

TEST(OnAdapter, RegistersMatchTheStandardTables) {
  for (const char* profile : {"vga", "svga"}) {
    Pc pc(profile);
    pc.Int10(0x4F02, 0x0100);  // on svga: leave the extended mode first
    for (const StandardMode& want : kStandardModes) {
      pc.Int10(want.mode == 0x13 ? 0x0003 : 0x0013);
      pc.Int10(want.mode);
      ExpectMode(pc.vga.state(), want);
      EXPECT_EQ(pc.vga.state().seq_extended_mode, 0) << profile;
      EXPECT_EQ(pc.vga.state().seq_bank, 0) << profile;
      // Read back through the ports as a program would.
      EXPECT_EQ(In(0x3CC), want.misc);
      for (uint8_t i = 0; i < 25; ++i) {
        Out(0x3D4, i);
        EXPECT_EQ(In(0x3D5), want.crtc[i]) << "CRTC " << int(i);
      }
    }
  }
}

TEST(OnAdapter, TextGoesIntoPlanes0And1AndTheFontIntoPlane2) {
  Pc pc("vga");
  for (char c : std::string("Hi")) pc.Int10(static_cast<uint16_t>(0x0E00 | c));
  EXPECT_EQ(pc.vga.PeekPlane(0, 0), 'H');
  EXPECT_EQ(pc.vga.PeekPlane(1, 0), 0x07);
  EXPECT_EQ(pc.vga.PeekPlane(0, 2), 'i');
  EXPECT_EQ(pc.vga.PeekPlane(0, 4), ' ');
  EXPECT_EQ(pc.vga.PeekPlane(0, 2 * 1999), ' ');
  const Fonts& f = RomFonts();
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(pc.vga.PeekPlane(2, 'H' * 32 + row), f.font8x16['H' * 16 + row]) << row;
  }
  EXPECT_EQ(ReadMem16(FarPtr{0xB800, 0}), 0x0748);
}

TEST(OnAdapter, TheTextScreenShowsTheGlyphs) {
  Pc pc("vga");
  pc.Int10(0x0100, 0, 0x2000);  // no cursor, so the cell shows only its glyph
  pc.Int10(0x09DB, 0x001E, 1);  // full block, yellow on blue
  pc.Int10(0x0200, 0, 0, 0x0001);
  pc.Int10(0x0E00 | 'T');
  const vga::Frame frame = pc.Show();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  const uint32_t yellow = 0x00FFFF55, grey = 0x00AAAAAA, black = 0;
  // 63 and 21 in six bits are FFh and 55h in eight.
  const auto px = [&](int x, int y) { return frame.pixels[y * frame.width + x]; };
  // The block's ninth column repeats the eighth (line graphics, C0h-DFh).
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(px(x, y), yellow) << x << "," << y;
  }
  // 'T' in the next 9-dot cell, grey on black.
  const Fonts& f = RomFonts();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = (f.font8x16['T' * 16 + y] >> (7 - x)) & 1;
      ASSERT_EQ(px(9 + x, y), on ? grey : black) << x << "," << y;
    }
  }
}

TEST(OnAdapter, Mode13ShowsWhatIsStoredAtA000) {
  Pc pc("vga");
  pc.Int10(0x0013);
  WriteMem8(FarPtr{0xA000, 321}, 40);  // row 1, column 1: default palette red
  const vga::Frame frame = pc.Show();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height % 200, 0);
  const int repeat = frame.height / 200;
  EXPECT_EQ(frame.pixels[(1 * repeat) * 320 + 1], 0x00FF0000u);
  EXPECT_EQ(frame.pixels[0], 0u);
}

TEST(OnAdapter, SuperVgaModesHaveTheirTimingAndBanks) {
  struct Case {
    const char* profile;
    uint16_t ax, bx;
    uint32_t clock, chars, lines;
  };
  const Case cases[] = {
      {"svga", 0x4F02, 0x0100, vga::kClock25Hz, 80, 400},
      {"svga", 0x4F02, 0x0101, vga::kClock25Hz, 80, 480},
      {"svga", 0x4F02, 0x0103, vga::kClock36Hz, 100, 600},
      {"svga-bios", 0x005E, 0, vga::kClock25Hz, 80, 400},
      {"svga-0070", 0x0070, 0x0014, vga::kClock25Hz, 80, 400},
      {"svga-6f05", 0x6F05, 0x0066, vga::kClock25Hz, 80, 400},
      {"svga-late", 0x0079, 0, vga::kClock25Hz, 80, 480},
  };
  for (const Case& c : cases) {
    Pc pc(c.profile);
    pc.Int10(c.ax, c.bx);
    const vga::VideoTiming t = pc.vga.timing();
    SCOPED_TRACE(c.profile + std::string(" ") + std::to_string(c.bx));
    EXPECT_EQ(t.dot_clock_hz, c.clock);
    EXPECT_EQ(t.dots_per_char, 8u);
    EXPECT_EQ(t.display_chars, c.chars);
    EXPECT_EQ(t.display_lines, c.lines);
    EXPECT_EQ(pc.vga.state().seq_extended_mode, vga::kExtendedModeWide);
    const vga::Frame frame = pc.Show();
    EXPECT_EQ(frame.width, static_cast<int>(c.chars * 8));
    EXPECT_EQ(frame.height, static_cast<int>(c.lines));
  }
  // 800x600 at about 56 frames a second.
  Pc pc("svga");
  pc.Int10(0x4F02, 0x0103);
  EXPECT_NEAR(static_cast<double>(pc.vga.timing().frame_ns), 1e9 / 56.25, 1e9 / 56.25 / 100);
}

TEST(OnAdapter, VesaBanksReachAllOfVideoMemory) {
  Pc pc("svga");
  pc.Int10(0x4F02, 0x0100);
  // Linear chain-4: byte L of the mode is plane L & 3, offset L >> 2.
  WriteMem8(FarPtr{0xA000, 5}, 0x42);
  EXPECT_EQ(pc.vga.PeekPlane(1, 1), 0x42);
  pc.Int10(0x4F05, 0x0000, 0, 3);  // window at 192 KB
  WriteMem8(FarPtr{0xA000, 2}, 0x24);
  EXPECT_EQ(pc.vga.PeekPlane(2, (3 * 0x10000 + 2) >> 2), 0x24);
  EXPECT_EQ(ReadMem8(FarPtr{0xA000, 2}), 0x24);
  // The displayed pixel 2 of line 0 is the byte at linear 2 (bank 0).
  pc.Int10(0x4F05, 0x0000, 0, 0);
  WriteMem8(FarPtr{0xA000, 2}, 40);  // red
  const vga::Frame frame = pc.Show();
  EXPECT_EQ(frame.pixels[2], 0x00FF0000u);
  // Pixel 5 holds 42h: default palette entry 66, the medium-saturation orange
  // (63, 47, 31), six bits widened to eight.
  EXPECT_EQ(frame.pixels[5], 0x00FFBE7Du);
}

TEST(OnAdapter, AFailedSearchEndsInTextMode3) {
  Pc pc("vga");
  for (uint16_t m = 0x14; m <= 0xFF; ++m) pc.Int10(m);
  pc.Int10(0x0003);
  ExpectMode(pc.vga.state(), kStandardModes[0]);
  EXPECT_EQ(Bda8(pc.machine, kBdaVideoMode), 0x03);
  EXPECT_EQ(pc.vga.PeekPlane(0, 0), ' ');
  EXPECT_EQ(pc.vga.PeekPlane(1, 0), 0x07);
}

}  // namespace
}  // namespace platform::bios::testing

namespace platform::bios::testing {
namespace {

// Each standard mode's picture, as the adapter's own scan-out sizes it.
TEST(OnAdapter, EveryStandardModeShowsItsResolution) {
  struct Case {
    uint8_t mode;
    int width, height;  // before dot or line doubling
  };
  const Case cases[] = {{0x00, 360, 400}, {0x01, 360, 400}, {0x02, 720, 400}, {0x03, 720, 400},
                        {0x04, 320, 200}, {0x05, 320, 200}, {0x06, 640, 200}, {0x07, 720, 400},
                        {0x0D, 320, 200}, {0x0E, 640, 200}, {0x10, 640, 350}, {0x11, 640, 480},
                        {0x12, 640, 480}, {0x13, 320, 200}};
  Pc pc("vga");
  for (const Case& c : cases) {
    pc.Int10(c.mode);
    const vga::Frame frame = pc.Show();
    EXPECT_EQ(frame.width % c.width, 0) << "mode " << int(c.mode) << ": " << frame.width;
    EXPECT_LE(frame.width, 720) << "mode " << int(c.mode);
    EXPECT_EQ(frame.height % c.height, 0) << "mode " << int(c.mode) << ": " << frame.height;
    EXPECT_LE(frame.height, 480) << "mode " << int(c.mode);
  }
}

}  // namespace
}  // namespace platform::bios::testing
