// The CRT controller and clock values the adapter holds after each mode change,
// worked out by hand from the vertical and horizontal timing tables.
#include <gtest/gtest.h>

#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

class TimingTest : public ToolkitPc {
 protected:
  struct Regs {
    uint8_t misc, crtc06, crtc07, crtc09, crtc10, crtc11, crtc12, crtc15, crtc16;
  };
  void ExpectRegs(const Regs& r, const std::string& what) {
    EXPECT_EQ(vga().misc_output, r.misc) << what << ": Misc Output";
    EXPECT_EQ(Crtc(0x06), r.crtc06) << what << ": CRTC 06h";
    EXPECT_EQ(Crtc(0x07), r.crtc07) << what << ": CRTC 07h overflow";
    EXPECT_EQ(Crtc(0x09), r.crtc09) << what << ": CRTC 09h";
    EXPECT_EQ(Crtc(0x10), r.crtc10) << what << ": CRTC 10h";
    EXPECT_EQ(Crtc(0x11), r.crtc11) << what << ": CRTC 11h";
    EXPECT_EQ(Crtc(0x12), r.crtc12) << what << ": CRTC 12h";
    EXPECT_EQ(Crtc(0x15), r.crtc15) << what << ": CRTC 15h";
    EXPECT_EQ(Crtc(0x16), r.crtc16) << what << ": CRTC 16h";
  }
};

// Mode 13h leaves Misc 63h (bits 0, 1, 5 kept), CRTC 07h bit 4 and CRTC 09h
// bit 6 (line compare bits 8 and 9) and CRTC 11h bits 4-6 clear.
// Overflow 07h: bit 0 VT8, 1 DE8, 2 RS8, 3 BS8, 4 LC8, 5 VT9, 6 DE9, 7 RS9.
TEST_F(TimingTest, SetModeTable) {
  struct Case {
    int8_t number;
    Regs r;
    uint16_t vt, rs, de, bs;
  } cases[] = {
      // 400 lines (1BFh, 19Ch, 18Fh, 196h), 25 MHz, -hsync +vsync; each line 4 times.
      {0, {0x63, 0xBF, 0x1F, 0x43, 0x9C, 0x8E, 0x8F, 0x96, 0xB9}, 0x1BF, 0x19C, 0x18F, 0x196},
      // 350 lines (18Dh, 16Ah, 15Dh, 164h), +hsync -vsync; twice.
      {1, {0xA3, 0x8D, 0x1F, 0x41, 0x6A, 0x8E, 0x5D, 0x64, 0x87}, 0x18D, 0x16A, 0x15D, 0x164},
      {2, {0x63, 0xBF, 0x1F, 0x41, 0x9C, 0x8E, 0x8F, 0x96, 0xB9}, 0x1BF, 0x19C, 0x18F, 0x196},
      // 480 lines: VT 20Fh has bit 9 (07h bit 5) but not bit 8; both syncs negative.
      {3, {0xE3, 0x0F, 0x3E, 0x41, 0xEC, 0x8E, 0xDF, 0xE6, 0x09}, 0x20F, 0x1EC, 0x1DF, 0x1E6},
      // 544 lines on the 28 MHz clock: every value has bit 9, blank start's in 09h bit 5.
      {4, {0xE7, 0x4F, 0xF0, 0x61, 0x2C, 0x8E, 0x1F, 0x26, 0x49}, 0x24F, 0x22C, 0x21F, 0x226},
      {5, {0xA3, 0x8D, 0x1F, 0x40, 0x6A, 0x8E, 0x5D, 0x64, 0x87}, 0x18D, 0x16A, 0x15D, 0x164},
      {6, {0x63, 0xBF, 0x1F, 0x40, 0x9C, 0x8E, 0x8F, 0x96, 0xB9}, 0x1BF, 0x19C, 0x18F, 0x196},
      {7, {0xE3, 0x0F, 0x3E, 0x40, 0xEC, 0x8E, 0xDF, 0xE6, 0x09}, 0x20F, 0x1EC, 0x1DF, 0x1E6},
      {8, {0xE7, 0x5F, 0xF0, 0x60, 0x3C, 0x8E, 0x2F, 0x36, 0x59}, 0x25F, 0x23C, 0x22F, 0x236},
  };
  for (const Case& c : cases) {
    Boot("vga");
    InitUnchained();
    if (c.number == 2) SetMode(8);  // SetMode (2) straight after InitUnchained does nothing
    SetMode(c.number);
    const std::string what = "SetMode " + std::to_string(c.number);
    ExpectRegs(c.r, what);
    EXPECT_EQ(VerticalTotal(), c.vt) << what;
    EXPECT_EQ(RetraceStart(), c.rs) << what;
    EXPECT_EQ(DisplayEnd(), c.de) << what;
    EXPECT_EQ(BlankStart(), c.bs) << what;
    // The horizontal timing and line length are the BIOS mode's.
    EXPECT_EQ(Crtc(0x00), 0x5F) << what;
    EXPECT_EQ(Crtc(0x01), 0x4F) << what;
    EXPECT_EQ(Crtc(0x13), 0x28) << what;
    // The adapter's own view: scan lines shown and the frame captured.
    EXPECT_EQ(pc().vga().timing().display_lines, c.de + 1u) << what;
  }
}

TEST_F(TimingTest, SetModeGoingBackAndForthLandsOnTheSameValues) {
  Boot("vga");
  InitUnchained();
  SetMode(8);
  SetMode(0);
  SetMode(4);
  SetMode(6);
  ExpectRegs({0x63, 0xBF, 0x1F, 0x40, 0x9C, 0x8E, 0x8F, 0x96, 0xB9}, "8, 0, 4, 6");
}

struct SizeCase {
  const char* adapter;
  bool super;
  uint16_t width, height;
  // Horizontal: CRTC 00h-05h and the offset 13h.
  uint8_t h[6];
  uint8_t offset;
  // Vertical: the values loaded from working entry 5, and the line repeat.
  uint16_t vt, rs, de, bs;
  uint8_t crtc09, misc;
  uint16_t max_x, line_width, scan_lines, page_bytes;
  uint8_t last_page;
};

// Normal set 5F 4F 50 82 55 80, wide set 6B 59 5A 8E 5E 8E; 01h = W/C - 1,
// 02h = W/C, 04h less (80 or 90 - W/C) / 2. Entry E with factor F, G lines
// used and U = lines - G left over: retrace start - U/2, blank start - U.
// clang-format off
const SizeCase kSizes[] = {
    // Entry 1, factor 1, nothing left over.
    {.adapter = "vga", .super = false, .width = 320, .height = 400,
     .h = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x80}, .offset = 0x28,
     .vt = 0x1BF, .rs = 0x19C, .de = 0x18F, .bs = 0x196, .crtc09 = 0x40, .misc = 0x63,
     .max_x = 319, .line_width = 320, .scan_lines = 400, .page_bytes = 32000, .last_page = 1},
    // Entry 3 (544 lines), factor 2: U = 32, retrace 540, blank 518, end 511.
    {.adapter = "vga", .super = false, .width = 256, .height = 256,
     .h = {0x5F, 0x3F, 0x40, 0x82, 0x4D, 0x80}, .offset = 0x28,
     .vt = 0x24F, .rs = 540, .de = 511, .bs = 518, .crtc09 = 0x61, .misc = 0xE7,
     .max_x = 255, .line_width = 320, .scan_lines = 512, .page_bytes = 20480, .last_page = 2},
    // The narrowest and shortest: entry 0, factor 32 (capped), 320 of 350 lines.
    {.adapter = "vga", .super = false, .width = 240, .height = 10,
     .h = {0x5F, 0x3B, 0x3C, 0x82, 0x4B, 0x80}, .offset = 0x28,
     .vt = 0x18D, .rs = 347, .de = 319, .bs = 326, .crtc09 = 0x5F, .misc = 0xA3,
     .max_x = 239, .line_width = 320, .scan_lines = 320, .page_bytes = 800, .last_page = 80},
    // 233 rounds up to 240.
    {.adapter = "vga", .super = false, .width = 233, .height = 350,
     .h = {0x5F, 0x3B, 0x3C, 0x82, 0x4B, 0x80}, .offset = 0x28,
     .vt = 0x18D, .rs = 0x16A, .de = 0x15D, .bs = 0x164, .crtc09 = 0x40, .misc = 0xA3,
     .max_x = 239, .line_width = 320, .scan_lines = 350, .page_bytes = 28000, .last_page = 1},
    // Wide, 28 MHz: entry 2 with factor 1; 90-byte lines, one page.
    {.adapter = "vga", .super = false, .width = 360, .height = 480,
     .h = {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8E}, .offset = 45,
     .vt = 0x20F, .rs = 0x1EC, .de = 0x1DF, .bs = 0x1E6, .crtc09 = 0x40, .misc = 0xE7,
     .max_x = 359, .line_width = 360, .scan_lines = 480, .page_bytes = 43200, .last_page = 0},
    // The tallest: entries 0 to 3 have factor 0 and each is replaced; entry 4.
    {.adapter = "vga", .super = false, .width = 360, .height = 560,
     .h = {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8E}, .offset = 45,
     .vt = 0x25F, .rs = 0x23C, .de = 0x22F, .bs = 0x236, .crtc09 = 0x60, .misc = 0xE7,
     .max_x = 359, .line_width = 360, .scan_lines = 560, .page_bytes = 50400, .last_page = 0},
    // A tie between 400 (factor 5) and 480 lines (factor 6): the lower entry wins.
    {.adapter = "vga", .super = false, .width = 304, .height = 80,
     .h = {0x5F, 0x4B, 0x4C, 0x82, 0x53, 0x80}, .offset = 0x28,
     .vt = 0x1BF, .rs = 0x19C, .de = 0x18F, .bs = 0x196, .crtc09 = 0x44, .misc = 0x63,
     .max_x = 303, .line_width = 320, .scan_lines = 400, .page_bytes = 6400, .last_page = 9},
    // SuperVGA: 8 pixels a character clock; entry 1 for 400 lines.
    {.adapter = "svga", .super = true, .width = 480, .height = 400,
     .h = {0x5F, 0x3B, 0x3C, 0x82, 0x4B, 0x80}, .offset = 0x50,
     .vt = 0x1BF, .rs = 0x19C, .de = 0x18F, .bs = 0x196, .crtc09 = 0x40, .misc = 0x63,
     .max_x = 479, .line_width = 640, .scan_lines = 400, .page_bytes = 64000, .last_page = 1},
    // Only entries 0 to 2: 10 lines give entry 0 with factor 32.
    {.adapter = "svga", .super = true, .width = 480, .height = 10,
     .h = {0x5F, 0x3B, 0x3C, 0x82, 0x4B, 0x80}, .offset = 0x50,
     .vt = 0x18D, .rs = 347, .de = 319, .bs = 326, .crtc09 = 0x5F, .misc = 0xA3,
     .max_x = 479, .line_width = 640, .scan_lines = 320, .page_bytes = 1600, .last_page = 40},
    // Wide SuperVGA: 720 pixels, 180-byte lines.
    {.adapter = "svga", .super = true, .width = 720, .height = 200,
     .h = {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8E}, .offset = 90,
     .vt = 0x1BF, .rs = 0x19C, .de = 0x18F, .bs = 0x196, .crtc09 = 0x41, .misc = 0x67,
     .max_x = 719, .line_width = 720, .scan_lines = 400, .page_bytes = 36000, .last_page = 1},
};
// clang-format on

TEST_F(TimingTest, SetModeSizeTable) {
  for (const SizeCase& c : kSizes) {
    Boot(c.adapter);
    if (c.super) {
      ScreenState.Has512K = true;
      ASSERT_TRUE(InitSuperVga(0));
    } else {
      InitUnchained();
    }
    SetModeSize(c.width, c.height);
    const std::string what =
        std::string(c.adapter) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Crtc(i), c.h[i]) << what << ": CRTC " << i;
    EXPECT_EQ(Crtc(0x13), c.offset) << what;
    EXPECT_EQ(Crtc(0x11) & 0x80, 0x80) << what << ": protection back on";
    EXPECT_EQ(VerticalTotal(), c.vt) << what;
    EXPECT_EQ(RetraceStart(), c.rs) << what;
    EXPECT_EQ(DisplayEnd(), c.de) << what;
    EXPECT_EQ(BlankStart(), c.bs) << what;
    EXPECT_EQ(Crtc(0x09), c.crtc09) << what;
    EXPECT_EQ(vga().misc_output, c.misc) << what;
    EXPECT_EQ(Seq(0x00), 0x03) << what << ": sequencer out of reset";
    EXPECT_EQ(VerticalTimings[5].DisplayEnd, c.de) << what;
    EXPECT_EQ(VerticalTimings[5].RetraceStart, c.rs) << what;
    EXPECT_EQ(VerticalTimings[5].BlankStart, c.bs) << what;
    EXPECT_EQ(VerticalTimings[5].VerticalTotal, c.vt) << what;
    EXPECT_EQ(ScreenState.MaxX, c.max_x) << what;
    EXPECT_EQ(ScreenState.MaxY, c.height - 1) << what;
    EXPECT_EQ(ScreenState.PageHeight, c.height) << what;
    EXPECT_EQ(ScreenState.LineWidth, c.line_width) << what;
    EXPECT_EQ(ScreenState.ScanLines, c.scan_lines) << what;
    EXPECT_EQ(ScreenState.PageBytes, c.page_bytes) << what;
    EXPECT_EQ(ScreenState.LastPage, c.last_page) << what;
    EXPECT_EQ(ScreenState.ModeNumber, 9) << what;
  }
}

TEST_F(TimingTest, SizesOutsideTheLimitsChangeNothing) {
  struct Case {
    bool super;
    uint16_t width, height;
  } cases[] = {{false, 361, 200}, {false, 232, 200}, {false, 320, 9},  {false, 320, 561},
               {true, 472, 200},  {true, 721, 200},  {true, 640, 401}, {true, 360, 200}};
  for (const Case& c : cases) {
    Boot("svga");
    if (c.super) {
      ASSERT_TRUE(InitSuperVga(0));
    } else {
      InitUnchained();
    }
    const platform::vga::VgaState before = vga();
    const ScreenStateRecord state = ScreenState;
    SetModeSize(c.width, c.height);
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) + (c.super ? " SuperVGA" : "");
    EXPECT_EQ(vga().crtc, before.crtc) << what;
    EXPECT_EQ(vga().seq, before.seq) << what;
    EXPECT_EQ(vga().misc_output, before.misc_output) << what;
    EXPECT_EQ(ScreenState.ModeNumber, state.ModeNumber) << what;
    EXPECT_EQ(ScreenState.MaxX, state.MaxX) << what;
    EXPECT_EQ(ScreenState.MaxY, state.MaxY) << what;
    EXPECT_EQ(ScreenState.PageBytes, state.PageBytes) << what;
  }
}

TEST_F(TimingTest, ANarrowerSizeKeepsTheLongerMemoryLine) {
  Boot("vga");
  InitUnchained();
  SetModeSize(360, 240);
  SetActivePage(1);
  SetModeSize(240, 200);
  EXPECT_EQ(ScreenState.LineWidth, 360);
  EXPECT_EQ(Crtc(0x13), 45);
  EXPECT_EQ(ScreenState.MaxX, 239);
  EXPECT_EQ(ScreenState.PageBytes, 90 * 200);
  // Page 1 began at paragraph 1350; pages of 1125 paragraphs put it in page 1.
  EXPECT_EQ(ScreenState.ActivePage, 1);
  EXPECT_EQ(ScreenState.ActiveSegment, 0xA000 + 1125);
  // SetMode goes back to 320-pixel lines but leaves the offset register.
  SetMode(6);
  EXPECT_EQ(ScreenState.LineWidth, 320);
  EXPECT_EQ(Crtc(0x13), 45);
  EXPECT_EQ(ScreenState.MaxX, 239);
}

}  // namespace
}  // namespace toolkit_testing
