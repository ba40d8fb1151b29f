// What each adapter profile answers to the calls the toolkit's detection and
// SuperVGA search make.
#include <gtest/gtest.h>

#include "bench.h"
#include "platform/bios/font.h"

namespace platform::bios::testing {
namespace {

const char* const kProfiles[] = {"svga",      "svga256", "svga-bios", "svga-0070", "svga-6f05",
                                 "svga-late", "vga",     "vga-code9", "ega"};

TEST(ProfileCalls, DisplayCombination) {
  struct Case {
    const char* profile;
    bool answers;
    uint8_t code;
  };
  const Case cases[] = {{"svga", true, 0x08},      {"svga256", true, 0x08},
                        {"svga-bios", true, 0x08}, {"svga-late", true, 0x08},
                        {"vga", true, 0x08},       {"vga-code9", true, 0x09},
                        {"ega", false, 0}};
  for (const Case& c : cases) {
    Bench b(c.profile);
    const Registers r = b.Int10(0x1A00, 0xABCD, 0x1111, 0x2222);
    if (c.answers) {
      EXPECT_EQ(r.al(), 0x1A) << c.profile;
      EXPECT_EQ(r.bl(), c.code) << c.profile;
      EXPECT_EQ(r.bh(), 0x00) << c.profile;
    } else {
      EXPECT_EQ(r.ax, 0x1A00) << c.profile;
      EXPECT_EQ(r.bx, 0xABCD) << c.profile;
    }
    EXPECT_EQ(r.cx, 0x1111) << c.profile;
    EXPECT_EQ(r.dx, 0x2222) << c.profile;
  }
}

// Calls 1Bh with a buffer at 2000:0100 filled with 5Ah.
Registers StateCall(Bench& b) {
  for (int i = 0; i < 64; ++i) b.machine.memory().Write(0x20100 + i, 0x5A);
  Registers r;
  r.ax = 0x1B00, r.bx = 0, r.es = 0x2000, r.di = 0x0100;
  Intr(0x10, r);
  return r;
}

TEST(ProfileCalls, StateInformationInText) {
  Bench b("vga");
  b.Int10(0x0200, 0x0000, 0, 0x0A05);  // page 0: row 10, column 5
  const Registers r = StateCall(b);
  EXPECT_EQ(r.al(), 0x1B);
  const FarPtr buf{0x2000, 0x0100};
  const FarPtr table{b.RamWord(buf + 2), b.RamWord(buf)};
  EXPECT_EQ(table.seg, kVideoRomSegment);
  EXPECT_EQ(b.Ram(table) & 0x08, 0x08);      // mode 03h supported
  EXPECT_EQ(b.Ram(table + 2) & 0x08, 0x08);  // mode 13h supported
  EXPECT_EQ(b.Ram(buf + 0x04), 0x03);
  EXPECT_EQ(b.RamWord(buf + 0x05), 80);
  EXPECT_EQ(b.RamWord(buf + 0x07), 0x1000);
  EXPECT_EQ(b.RamWord(buf + 0x09), 0);
  EXPECT_EQ(b.Ram(buf + 0x0B), 5);   // column of page 0
  EXPECT_EQ(b.Ram(buf + 0x0C), 10);  // row of page 0
  EXPECT_EQ(b.Ram(buf + 0x1B), 0x07);
  EXPECT_EQ(b.Ram(buf + 0x1C), 0x06);
  EXPECT_EQ(b.Ram(buf + 0x1D), 0);
  EXPECT_EQ(b.RamWord(buf + 0x1E), 0x3D4);
  EXPECT_EQ(b.Ram(buf + 0x22), 25);
  EXPECT_EQ(b.RamWord(buf + 0x23), 16);
  EXPECT_EQ(b.Ram(buf + 0x25), 0x08);
  EXPECT_EQ(b.RamWord(buf + 0x27), 16);
  EXPECT_EQ(b.Ram(buf + 0x2A), 2);  // 400 lines
  EXPECT_EQ(b.Ram(buf + 0x31), 3);  // 256 KB
  EXPECT_EQ(b.Ram(buf + 0x3F), 0);  // the whole 64 bytes are written
}

TEST(ProfileCalls, StateInformationInMode13) {
  Bench b("vga");
  b.Int10(0x0013);
  ASSERT_EQ(StateCall(b).al(), 0x1B);
  const FarPtr buf{0x2000, 0x0100};
  EXPECT_EQ(b.Ram(buf + 0x04), 0x13);
  EXPECT_EQ(b.RamWord(buf + 0x05), 40);
  EXPECT_EQ(b.RamWord(buf + 0x27), 256);
}

TEST(ProfileCalls, StateInformationIsMissingOnTheEgaProfile) {
  Bench b("ega");
  const Registers r = StateCall(b);
  EXPECT_EQ(r.ax, 0x1B00);
  EXPECT_EQ(b.Ram(FarPtr{0x2000, 0x0104}), 0x5A);
  // Only BX = 0 is a valid request.
  Bench v("vga");
  Registers q;
  q.ax = 0x1B00, q.bx = 1, q.es = 0x2000, q.di = 0x0100;
  Intr(0x10, q);
  EXPECT_EQ(q.ax, 0x1B00);
}

TEST(ProfileCalls, FontPointers) {
  struct Case {
    uint8_t bh;
    uint16_t offset;  // in the video ROM
    int height;
  };
  const Case cases[] = {{0x02, kRomFont8x14, 14},
                        {0x03, kRomFont8x8, 8},
                        {0x04, static_cast<uint16_t>(kRomFont8x8 + 1024), 8},
                        {0x06, kRomFont8x16, 16}};
  const Fonts& f = RomFonts();
  for (const char* profile : kProfiles) {
    Bench b(profile);
    b.Int10(0x0013);
    for (const Case& c : cases) {
      const Registers r = b.Int10(0x1130, static_cast<uint16_t>(c.bh << 8));
      SCOPED_TRACE(std::string(profile) + " BH=" + std::to_string(c.bh));
      EXPECT_EQ(r.es, kVideoRomSegment);
      EXPECT_EQ(r.bp, c.offset);
      EXPECT_EQ(r.cx, 8);     // the height of the font on the screen: mode 13h's
      EXPECT_EQ(r.dl(), 24);  // rows - 1
      // The whole table lies inside the segment: pointer + height x 255 does not wrap.
      const int glyphs = c.bh == 0x04 ? 128 : 256;
      EXPECT_LE(r.bp + c.height * glyphs, 0x10000);
    }
    // The 8x8 table is all 256 glyphs in a row, the ones of the font built at start.
    const Registers r = b.Int10(0x1130, 0x0300);
    for (int i = 0; i < 2048; ++i) {
      ASSERT_EQ(b.Ram(FarPtr{r.es, static_cast<uint16_t>(r.bp + i)}), f.font8x8[i]) << i;
    }
  }
}

TEST(ProfileCalls, FontPointerInTextModeReportsTheScreenFont) {
  Bench b("vga");
  const Registers r = b.Int10(0x1130, 0x0300);
  EXPECT_EQ(r.bp, kRomFont8x8);
  EXPECT_EQ(r.cx, 16);
  EXPECT_EQ(r.dl(), 24);
  // Interrupt 43h points at the 8x8 table, 1Fh at its upper half.
  EXPECT_EQ(b.Int10(0x1130, 0x0100).bp, kRomFont8x8);
  EXPECT_EQ(b.Int10(0x1130, 0x0000).bp, kRomFont8x8 + 1024);
}

struct CallOutcome {
  const char* profile;
  uint16_t ax, bx;
  bool sets;           // a 640-pixel 256-colour mode results
  uint16_t ax_after;   // AX the call returns
  uint8_t mode_after;  // 0040:0049 and 1Bh byte 4
};

// Checks the state the toolkit's search looks at after a call.
void CheckOutcome(const CallOutcome& c) {
  Bench b(c.profile);
  b.adapter.writes.clear();
  const int clears = b.adapter.clears;
  const Registers r = b.Int10(c.ax, c.bx);
  SCOPED_TRACE(std::string(c.profile) + " AX=" + std::to_string(c.ax) +
               " BX=" + std::to_string(c.bx));
  EXPECT_EQ(r.ax, c.ax_after);
  const FarPtr buf{0x2000, 0x0100};
  if (b.profile.has_state_info) {
    ASSERT_EQ(StateCall(b).al(), 0x1B);
    EXPECT_EQ(b.Ram(buf + 4), c.mode_after);
  }
  EXPECT_EQ(b.Bda(0x49), c.mode_after);
  Out(0x3CE, 0x06);
  const uint8_t gc6 = In(0x3CF);
  Out(0x3CE, 0x05);
  const uint8_t gc5 = In(0x3CF);
  if (c.sets) {
    EXPECT_EQ(b.RamWord(buf + 5), 80);
    EXPECT_EQ(gc6 & 0x01, 0x01);
    EXPECT_EQ(gc5 & 0x40, 0x40);
    EXPECT_EQ(b.adapter.seq[0x0F], 0x01);  // 8 pixels a character clock
    EXPECT_EQ(b.adapter.seq[0x04], 0x0E);  // chain-4
    EXPECT_EQ(b.adapter.crtc[0x13], 0x50);
    EXPECT_EQ(b.adapter.crtc[0x14] & 0x40, 0x00);
    EXPECT_EQ(b.adapter.crtc[0x17] & 0x40, 0x40);
    EXPECT_EQ(b.adapter.crtc[0x01], 0x4F);
    EXPECT_EQ(b.adapter.attr[0x10], 0x41);
    EXPECT_EQ(b.adapter.clears, clears + 1);
  } else {
    EXPECT_EQ(gc6 & 0x01, 0x00);  // still text mode 3
    EXPECT_EQ(b.adapter.clears, clears);
    // Nothing at all reached the adapter's registers.
    for (const auto& w : b.adapter.writes) {
      ASSERT_TRUE(w.port == 0x3CE) << "port " << w.port;  // our own GC reads above
    }
  }
}

TEST(ProfileCalls, SetModeCallsPerProfile) {
  const CallOutcome cases[] = {
      // VESA 640x400; 640x480 and 800x600 need 512 KB.
      {"svga", 0x4F02, 0x0100, true, 0x004F, 0x5C},
      {"svga", 0x4F02, 0x0101, true, 0x004F, 0x5D},
      {"svga256", 0x4F02, 0x0100, true, 0x004F, 0x5C},
      {"svga256", 0x4F02, 0x0101, false, 0x014F, 0x03},
      {"svga256", 0x4F02, 0x0103, false, 0x014F, 0x03},
      {"svga", 0x4F02, 0x0201, false, 0x014F, 0x03},
      {"svga", 0x005E, 0x0000, false, 0x005E, 0x03},
      {"svga", 0x0070, 0x0014, false, 0x0070, 0x03},
      {"svga", 0x6F05, 0x0066, false, 0x6F05, 0x03},
      // The plain BIOS mode.
      {"svga-bios", 0x005E, 0x0000, true, 0x005E, 0x5E},
      {"svga-bios", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      {"svga-bios", 0x0079, 0x0000, false, 0x0079, 0x03},
      // The vendor calls, only with their own BX.
      {"svga-0070", 0x0070, 0x0014, true, 0x0070, 0x14},
      {"svga-0070", 0x0070, 0x0000, false, 0x0070, 0x03},
      {"svga-0070", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      {"svga-6f05", 0x6F05, 0x0066, true, 0x6F05, 0x66},
      {"svga-6f05", 0x6F05, 0x0067, false, 0x6F05, 0x03},
      {"svga-6f05", 0x005E, 0x0000, false, 0x005E, 0x03},
      // The mode only a sweep of every number finds.
      {"svga-late", 0x0079, 0x0000, true, 0x0079, 0x79},
      {"svga-late", 0x005E, 0x0000, false, 0x005E, 0x03},
      {"svga-late", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      // Boards without any.
      {"vga", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      {"vga", 0x005E, 0x0000, false, 0x005E, 0x03},
      {"vga", 0x0070, 0x0014, false, 0x0070, 0x03},
      {"vga", 0x6F05, 0x0066, false, 0x6F05, 0x03},
      {"vga-code9", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      {"ega", 0x4F02, 0x0100, false, 0x4F02, 0x03},
      {"ega", 0x0079, 0x0000, false, 0x0079, 0x03},
  };
  for (const CallOutcome& c : cases) CheckOutcome(c);
}

TEST(ProfileCalls, SuperVgaVerticalTimings) {
  struct Case {
    const char* profile;
    uint16_t ax, bx;
    uint8_t misc, vtotal, overflow, max_scan, vdisp_end;
  };
  const Case cases[] = {
      {"svga-bios", 0x005E, 0, 0x63, 0xBF, 0x1F, 0x40, 0x8F},  // 400 lines, each once
      {"svga-late", 0x0079, 0, 0xE3, 0x0B, 0x3E, 0x40, 0xDF},  // 480 lines
      {"svga", 0x4F02, 0x0103, 0x2B, 0x6F, 0xF0, 0x60, 0x57},  // 600 lines, clock 2
  };
  for (const Case& c : cases) {
    Bench b(c.profile);
    b.Int10(c.ax, c.bx);
    EXPECT_EQ(b.adapter.misc, c.misc) << c.profile;
    EXPECT_EQ(b.adapter.crtc[0x06], c.vtotal) << c.profile;
    EXPECT_EQ(b.adapter.crtc[0x07], c.overflow) << c.profile;
    EXPECT_EQ(b.adapter.crtc[0x09], c.max_scan) << c.profile;
    EXPECT_EQ(b.adapter.crtc[0x12], c.vdisp_end) << c.profile;
  }
  // 800x600: 100 characters shown of 128, lines of 800 bytes (200 a plane).
  Bench b("svga");
  b.Int10(0x4F02, 0x0103);
  EXPECT_EQ(b.adapter.crtc[0x00], 128 - 5);
  EXPECT_EQ(b.adapter.crtc[0x01], 100 - 1);
  EXPECT_EQ(b.adapter.crtc[0x13], 100);
  EXPECT_EQ(b.Int10(0x0F00).ah(), 100);
}

// The toolkit's search: VESA 100h, eleven BIOS modes, the two vendor calls,
// VESA 201h, then every BIOS mode from 14h up. Each call is judged by 1Bh.
struct SearchResult {
  int calls = 0;
  bool found = false;
  uint16_t ax = 0, bx = 0;
};

SearchResult Search(Bench& b) {
  std::vector<std::pair<uint16_t, uint16_t>> calls = {{0x4F02, 0x0100}};
  for (uint16_t m : {0x25, 0x2F, 0x5C, 0x5E, 0x60, 0x61, 0x78, 0x2E, 0x53, 0x2D, 0x32}) {
    calls.push_back({m, 0});
  }
  calls.push_back({0x0070, 0x0014});
  calls.push_back({0x6F05, 0x0066});
  calls.push_back({0x4F02, 0x0201});
  for (uint16_t m = 0x14; m <= 0xFF; ++m) calls.push_back({m, 0});
  SearchResult s;
  for (const auto& [ax, bx] : calls) {
    ++s.calls;
    b.Int10(ax, bx);
    if (StateCall(b).al() != 0x1B) continue;
    const FarPtr buf{0x2000, 0x0100};
    if (bx == 0 && b.Ram(buf + 4) != (ax & 0xFF)) continue;
    if (b.RamWord(buf + 5) != 80) continue;
    Out(0x3CE, 0x06);
    if (!(In(0x3CF) & 0x01)) continue;
    Out(0x3CE, 0x05);
    if (!(In(0x3CF) & 0x40)) continue;
    s.found = true, s.ax = ax, s.bx = bx;
    return s;
  }
  b.Int10(0x0003);
  return s;
}

TEST(ProfileCalls, TheToolkitSearchFindsEachProfilesMode) {
  struct Case {
    const char* profile;
    bool found;
    uint16_t ax, bx;
    int calls;
  };
  const Case cases[] = {
      {"svga", true, 0x4F02, 0x0100, 1},
      {"svga256", true, 0x4F02, 0x0100, 1},
      {"svga-bios", true, 0x005E, 0, 5},
      {"svga-0070", true, 0x0070, 0x0014, 13},
      {"svga-6f05", true, 0x6F05, 0x0066, 14},
      {"svga-late", true, 0x0079, 0, 15 + 0x79 - 0x13},
      {"vga", false, 0, 0, 251},
      {"vga-code9", false, 0, 0, 251},
      {"ega", false, 0, 0, 251},
  };
  for (const Case& c : cases) {
    Bench b(c.profile);
    const SearchResult s = Search(b);
    EXPECT_EQ(s.found, c.found) << c.profile;
    EXPECT_EQ(s.ax, c.ax) << c.profile;
    EXPECT_EQ(s.bx, c.bx) << c.profile;
    EXPECT_EQ(s.calls, c.calls) << c.profile;
    if (!c.found) {
      EXPECT_EQ(b.Bda(0x49), 0x03) << c.profile;
      EXPECT_EQ(b.adapter.misc, 0x67) << c.profile;
      EXPECT_EQ(b.adapter.gc[0x06], 0x0E) << c.profile;
    }
  }
}

TEST(ProfileCalls, AFailedSearchClearsMemoryOnlyForRealModes) {
  Bench b("vga");
  const int clears = b.adapter.clears;
  Search(b);
  // Numbers 14h-7Fh are no modes; 80h-FFh keep memory; only the final mode 3 clears.
  EXPECT_EQ(b.adapter.clears, clears + 1);
  int accepted = 0;
  for (const auto& call : b.bios.mode_calls()) accepted += call.accepted;
  // 80h-87h, 8Dh, 8Eh, 90h-93h are the standard modes with bit 7, then mode 3.
  EXPECT_EQ(accepted, 8 + 2 + 4 + 1);
}

}  // namespace
}  // namespace platform::bios::testing
