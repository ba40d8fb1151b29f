// The screen state through the mode changes, adapter detection and the return to text.
#include <gtest/gtest.h>

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

struct Geometry {
  uint8_t active_page, last_page;
  int8_t mode_number;
  uint16_t max_x, max_y, scan_lines, line_width, page_height;
  uint16_t active_segment, page_paragraphs, page_bytes;
  bool super_vga;
};

void ExpectGeometry(const Geometry& g, const char* what) {
  const ScreenStateRecord& s = ScreenState;
  EXPECT_EQ(s.ActivePage, g.active_page) << what;
  EXPECT_EQ(s.LastPage, g.last_page) << what;
  EXPECT_EQ(s.ModeNumber, g.mode_number) << what;
  EXPECT_EQ(s.MaxX, g.max_x) << what;
  EXPECT_EQ(s.MaxY, g.max_y) << what;
  EXPECT_EQ(s.ScanLines, g.scan_lines) << what;
  EXPECT_EQ(s.LineWidth, g.line_width) << what;
  EXPECT_EQ(s.PageHeight, g.page_height) << what;
  EXPECT_EQ(s.ActiveSegment, g.active_segment) << what;
  EXPECT_EQ(s.PageParagraphs, g.page_paragraphs) << what;
  EXPECT_EQ(s.PageBytes, g.page_bytes) << what;
  EXPECT_EQ(s.SuperVga, g.super_vga) << what;
}

class ScreenStateTest : public ToolkitPc {};

TEST_F(ScreenStateTest, ProgramStartLeavesOnlyDetectionAndColour) {
  Boot("svga");
  EXPECT_TRUE(ScreenState.VgaPresent);
  EXPECT_EQ(ScreenState.DrawColor, 15);
  ExpectGeometry({0, 0, 2, 319, 199, 400, 320, 200, 0xA000, 0, 0, false}, "before any mode");
  EXPECT_EQ(ScreenState.VisualSegment, 0xA000);
  EXPECT_EQ(ScreenState.SavedMode, 3);
  EXPECT_FALSE(ScreenState.Has512K);
}

TEST_F(ScreenStateTest, DetectionFollowsTheDisplayCombinationService) {
  struct Case {
    const char* adapter;
    bool vga_present;
  } cases[] = {
      {"svga", true}, {"svga256", true}, {"vga", true}, {"vga-code9", false}, {"ega", false}};
  for (const Case& c : cases) {
    Boot(c.adapter);
    EXPECT_EQ(ScreenState.VgaPresent, c.vga_present) << c.adapter;
    EXPECT_EQ(ScreenState.DrawColor, 15) << c.adapter;
  }
}

TEST_F(ScreenStateTest, ColourAddressesAreSelectedOnlyWhereTheServiceAnswers) {
  struct Case {
    const char* adapter;
    uint8_t bit0_after;
  } cases[] = {{"vga", 1}, {"vga-code9", 1}, {"ega", 0}};
  for (const Case& c : cases) {
    Boot(c.adapter);
    // A monochrome set-up: Misc Output bit 0 clear, CRTC at 3B4h.
    platform::Out(0x3C2, static_cast<uint8_t>(vga().misc_output & ~0x01));
    const uint8_t before = vga().misc_output;
    InitColorIo();
    EXPECT_EQ(vga().misc_output & 0x01, c.bit0_after) << c.adapter;
    EXPECT_EQ(vga().misc_output & 0xFE, before & 0xFE) << c.adapter << ": other bits kept";
  }
}

TEST_F(ScreenStateTest, InitUnchainedGivesFourPagesOf320x200) {
  Boot("vga");
  InitUnchained();
  ExpectGeometry({0, 3, 2, 319, 199, 400, 320, 200, 0xA000, 1000, 16000, false}, "unchained");
  EXPECT_EQ(ScreenState.SavedMode, 3);
  // Chain-4 off with odd/even disabled, byte addressing, no doubleword mode.
  EXPECT_EQ(Seq(0x04), 0x06);
  EXPECT_EQ(Gc(0x05) & 0x10, 0);
  EXPECT_EQ(Gc(0x06), 0x05) << "graphics, chain odd/even off, the 64 KB window at A000h";
  EXPECT_EQ(Crtc(0x14) & 0x40, 0);
  EXPECT_EQ(Crtc(0x17) & 0x40, 0x40);
  EXPECT_EQ(vga().attr_index & 0x20, 0x20) << "the screen shows again";
  EXPECT_EQ(pc().video_bios().mode().number, 0x13);
}

TEST_F(ScreenStateTest, SavedModeIsTheModeInForce) {
  Boot("vga");
  platform::Registers r;
  r.ax = 0x0001;  // 40-column text
  platform::Intr(0x10, r);
  InitUnchained();
  EXPECT_EQ(ScreenState.SavedMode, 1);
  RestoreTextMode();
  EXPECT_EQ(pc().video_bios().mode().number, 1);
}

TEST_F(ScreenStateTest, RestoreTextModeZeroesOnlyThePageGeometry) {
  Boot("vga");
  InitUnchained();
  SetMode(0);
  SetActivePage(5);
  ScreenState.DrawColor = 7;
  RestoreTextMode();
  EXPECT_EQ(pc().video_bios().mode().number, 3);
  EXPECT_EQ(pc().machine().memory().Peek(0x449), 3) << "BIOS data area video mode";
  ExpectGeometry({5, 0, 0, 319, 99, 400, 320, 100, 0xA000 + 5 * 500, 0, 0, false},
                 "after RestoreTextMode");
  EXPECT_EQ(ScreenState.DrawColor, 7);
}

TEST_F(ScreenStateTest, RestoreTextModeWithoutAnyModeSetsMode3) {
  Boot("vga");
  platform::Registers r;
  r.ax = 0x0013;
  platform::Intr(0x10, r);  // a mode the toolkit did not enter
  RestoreTextMode();
  EXPECT_EQ(pc().video_bios().mode().number, 3);
  EXPECT_EQ(ScreenState.PageBytes, 0);
}

// The state after each step of a mode sequence, worked out from the mode table:
// page bytes = 80 x lines, paragraphs = bytes / 16, last page = 4096 / paragraphs - 1.
TEST_F(ScreenStateTest, SetModeTableGeometry) {
  struct Case {
    int8_t number;
    Geometry g;
  } cases[] = {
      {0, {0, 7, 0, 319, 99, 400, 320, 100, 0xA000, 500, 8000, false}},
      {1, {0, 3, 1, 319, 174, 350, 320, 175, 0xA000, 875, 14000, false}},
      {2, {0, 3, 2, 319, 199, 400, 320, 200, 0xA000, 1000, 16000, false}},
      {3, {0, 2, 3, 319, 239, 480, 320, 240, 0xA000, 1200, 19200, false}},
      {4, {0, 2, 4, 319, 271, 544, 320, 272, 0xA000, 1360, 21760, false}},
      {5, {0, 1, 5, 319, 349, 350, 320, 350, 0xA000, 1750, 28000, false}},
      {6, {0, 1, 6, 319, 399, 400, 320, 400, 0xA000, 2000, 32000, false}},
      {7, {0, 0, 7, 319, 479, 480, 320, 480, 0xA000, 2400, 38400, false}},
      {8, {0, 0, 8, 319, 559, 560, 320, 560, 0xA000, 2800, 44800, false}},
  };
  Boot("vga");
  InitUnchained();
  for (const Case& c : cases) {
    SetMode(c.number);
    ExpectGeometry(c.g, ("SetMode " + std::to_string(c.number)).c_str());
  }
}

TEST_F(ScreenStateTest, SetModeOfTheCurrentNumberChangesNothing) {
  Boot("vga");
  InitUnchained();
  SetActivePage(2);
  const auto crtc = vga().crtc;
  const uint8_t misc = vga().misc_output;
  SetMode(2);
  EXPECT_EQ(vga().crtc, crtc);
  EXPECT_EQ(vga().misc_output, misc);
  ExpectGeometry({2, 3, 2, 319, 199, 400, 320, 200, 0xA7D0, 1000, 16000, false}, "SetMode 2");
}

TEST_F(ScreenStateTest, SetModeKeepsTheActivePageAtOrBeforeItsOffset) {
  struct Case {
    int8_t from, to;
    uint8_t page;
    uint8_t expected_page;
    uint16_t expected_segment;
  } cases[] = {
      {2, 6, 3, 1, 0xA7D0},  // paragraph 3000 of 2000-paragraph pages: page 1
      {2, 0, 3, 6, 0xABB8},  // 3000 of 500: page 6
      {0, 8, 7, 0, 0xA000},  // 3500 of 2800: page 1, above the last page 0
      {2, 3, 2, 1, 0xA4B0},  // 2000 of 1200: page 1
  };
  for (const Case& c : cases) {
    Boot("vga");
    InitUnchained();
    SetMode(c.from);
    SetActivePage(c.page);
    SetMode(c.to);
    EXPECT_EQ(ScreenState.ActivePage, c.expected_page) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(ScreenState.ActiveSegment, c.expected_segment) << int(c.from) << "->" << int(c.to);
  }
}

TEST_F(ScreenStateTest, NumbersOutsideTheTableProgramNothing) {
  Boot("vga");
  InitUnchained();
  SetModeSize(360, 480);  // a longer memory line, then numbers the table lacks
  const auto crtc = vga().crtc;
  const uint8_t misc = vga().misc_output;
  SetMode(9);
  EXPECT_EQ(ScreenState.ModeNumber, 9);
  EXPECT_EQ(ScreenState.LineWidth, 360) << "9 is refused outright";
  SetMode(10);
  EXPECT_EQ(vga().crtc, crtc);
  EXPECT_EQ(vga().misc_output, misc);
  ExpectGeometry({0, 0, 10, 359, 479, 480, 320, 480, 0xA000, 2400, 38400, false}, "SetMode 10");
  SetMode(-1);
  EXPECT_EQ(vga().crtc, crtc);
  EXPECT_EQ(ScreenState.ModeNumber, -1);
  EXPECT_EQ(ScreenState.MaxY, 479);
}

TEST_F(ScreenStateTest, Has512KOpensTheWideWindowWithoutAnExtraPage) {
  Boot("svga");
  ScreenState.Has512K = true;
  InitUnchained();
  EXPECT_EQ(Gc(0x06) & 0x0C, 0x00) << "memory map A000h-BFFFh";
  EXPECT_EQ(ScreenState.LastPage, 3);
  SetMode(0);
  EXPECT_EQ(ScreenState.LastPage, 7);
}

TEST_F(ScreenStateTest, UnchainWithoutClearStillClearsTheUpperWindow) {
  Boot("svga");
  ScreenState.Has512K = true;
  InitUnchained();
  // Marks at A000h:1234h and B000h:1234h, all planes.
  platform::WriteMem8(platform::FarPtr{0xA000, 0x1234}, 0x5A);
  platform::WriteMem8(platform::FarPtr{0xB000, 0x1234}, 0xA5);
  ASSERT_EQ(pc().vga().PeekPlane(2, 0x11234), 0xA5);
  UnchainVga(false);
  EXPECT_EQ(pc().vga().PeekPlane(2, 0x1234), 0x5A) << "A000h is kept";
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(pc().vga().PeekPlane(plane, 0x11234), 0) << "B000h cleared, plane " << plane;
  }
}

TEST_F(ScreenStateTest, Without512KTheWindowStaysAtA000) {
  Boot("svga");
  InitUnchained();
  EXPECT_EQ(Gc(0x06) & 0x0C, 0x04) << "memory map A000h-AFFFh";
  UnchainVga(false);
  EXPECT_EQ(Gc(0x06) & 0x0C, 0x04);
}

}  // namespace
}  // namespace toolkit_testing
