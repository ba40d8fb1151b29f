// The pointer against the whole of video memory and the VGA's registers: a
// tour of the corners leaves every byte of all four planes as it was, motion
// while hidden writes nothing, and the handler's drawing changes no register
// the program relies on besides the two it selects planes with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/vga/vga_state.h"
#include "tests/toolkit/image/planar_pc.h"
#include "tests/toolkit/mouse/mouse_fixture.h"
#include "toolkit/image.h"
#include "toolkit/mouse.h"

namespace toolkit_testing {
namespace {

constexpr uint8_t kPointerColour = 15;

class PointerMemoryTest : public MouseFixture {
 protected:
  // 320x400, two patterned pages; the bytes past the second page patterned too.
  void Start() {
    Boot();
    PointerColor = kPointerColour;
    InitImage();
    InitMouse();
    InitUnchained();
    SetModeSize(320, 400);
    ASSERT_EQ(ScreenState.PageBytes, 32000);
    LoadPattern(0, Pattern);
    LoadPattern(1, Pattern);
    for (int plane = 0; plane < 4; ++plane) {
      std::vector<uint8_t> rest;
      for (uint32_t offset = 64000; offset < 0x10000; ++offset) {
        rest.push_back(static_cast<uint8_t>(offset * 7 + plane));
      }
      pc().vga().LoadPlane(plane, 64000, rest);
    }
  }
  // Planes 0-3 of the first 64 KB, interleaved as the adapter keeps them.
  std::vector<uint8_t> Planes() {
    const std::vector<uint8_t>& vram = pc().vga().state().vram;
    return std::vector<uint8_t>(vram.begin(), vram.begin() + 4 * 0x10000);
  }
  // `before` with the arrow drawn at (x, y) of `page`: rows run on past the
  // page's last line into the memory after it, columns stop at the line's end.
  static std::vector<uint8_t> WithArrow(std::vector<uint8_t> before, int page, int x, int y) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 4; ++col) {
        if (!kArrow[row][col] || x + col >= 320) continue;
        const uint32_t offset = PlaneOffset(x + col, y + row, page);
        before[offset * 4 + static_cast<uint32_t>((x + col) & 3)] = kPointerColour;
      }
    }
    return before;
  }
  // The first byte where two copies of the planes differ, as text.
  static std::string FirstDifference(const std::vector<uint8_t>& got,
                                     const std::vector<uint8_t>& want) {
    for (size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i]) {
        return "plane " + std::to_string(i % 4) + " offset " + std::to_string(i / 4) + ": " +
               std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
      }
    }
    return "none";
  }
};

// Moves in mickeys and where they take the pointer (1024 mickeys across 320
// columns and down 400 rows; a push past an edge slides the window along).
struct Step {
  int dx, dy;
  int x, y;
};
constexpr Step kTour[] = {
    {-3000, -3000, 0, 0},  // pushed into the top-left corner
    {5000, 0, 319, 0},     // top-right: three columns clipped off at the line's end
    {-3, 0, 318, 0},       // 1020 * 320 div 1024
    {0, 5000, 318, 399},   // bottom-right: seven rows past the page's last line
    {3, 0, 319, 399},      //
    {-5000, 0, 0, 399},    // bottom-left
    {0, -1023, 0, 0},      // back up a whole window
    {512, 512, 160, 200},  // the middle
    {-1, -1, 159, 199},    // 511 * 320 div 1024, 511 * 400 div 1024
    {3000, 3000, 319, 399},
};

TEST_F(PointerMemoryTest, ATourOfTheCornersLeavesEveryByteOfBothPagesAsItWas) {
  for (const int shown : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "page " << shown << " on display");
    Start();
    ShowPage(static_cast<uint8_t>(shown));
    SetActivePage(static_cast<uint8_t>(1 - shown));
    const std::vector<uint8_t> before = Planes();
    ShowPointer();
    ASSERT_EQ(Planes(), WithArrow(before, shown, 0, 0));
    for (const Step& s : kTour) {
      SCOPED_TRACE(testing::Message() << "move " << s.dx << "," << s.dy);
      Move(s.dx, s.dy);
      uint16_t x = 0, y = 0;
      GetMousePos(x, y);
      ASSERT_EQ(x, s.x);
      ASSERT_EQ(y, s.y);
      // Only the arrow's own pixels differ: the last position's background is back.
      const std::vector<uint8_t> want = WithArrow(before, shown, s.x, s.y);
      const std::vector<uint8_t> got = Planes();
      ASSERT_TRUE(got == want) << FirstDifference(got, want);
    }
    HidePointer();
    const std::vector<uint8_t> after = Planes();
    EXPECT_TRUE(after == before) << FirstDifference(after, before);
  }
}

TEST_F(PointerMemoryTest, MotionWhileHiddenWritesNoMemoryAndNoRegister) {
  Start();
  ShowPage(1);
  ShowPointer();
  Move(400, 300);
  HidePointer();
  const std::vector<uint8_t> before = Planes();
  const platform::vga::VgaState registers = pc().vga().state();
  for (const Step& s : kTour) Move(s.dx, s.dy);
  EXPECT_EQ(MickeyX, 911) << "the counts follow: 400 - 3000 + 5000 - 3 + 3 - 5000 + 512 - 1 + 3000";
  const std::vector<uint8_t> after = Planes();
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
  const platform::vga::VgaState& now = pc().vga().state();
  EXPECT_EQ(now.seq_index, registers.seq_index);
  EXPECT_EQ(now.seq, registers.seq);
  EXPECT_EQ(now.gc_index, registers.gc_index);
  EXPECT_EQ(now.gc, registers.gc);
  EXPECT_EQ(now.crtc, registers.crtc);
  EXPECT_EQ(now.latches, registers.latches);
}

TEST_F(PointerMemoryTest, TheHandlerKeepsThePagesAndTheRegistersItDoesNotSelectPlanesWith) {
  struct Case {
    uint8_t active, shown;
  } cases[] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "active " << int{c.active} << ", shown " << int{c.shown});
    Start();
    ShowPage(c.shown);
    ShowPointer();
    SetActivePage(c.active);
    ScreenState.DrawColor = 42;
    const ScreenStateRecord screen = ScreenState;
    const platform::vga::VgaState before = pc().vga().state();
    Move(700, 900);
    uint16_t x = 0, y = 0;
    GetMousePos(x, y);
    ASSERT_EQ(x, 218);  // 700 * 320 div 1024
    ASSERT_EQ(y, 351);  // 900 * 400 div 1024
    EXPECT_EQ(ScreenState.ActivePage, screen.ActivePage);
    EXPECT_EQ(ScreenState.ActiveSegment, screen.ActiveSegment);
    EXPECT_EQ(ScreenState.VisualSegment, screen.VisualSegment);
    EXPECT_EQ(ScreenState.DrawColor, 42);
    const platform::vga::VgaState& after = pc().vga().state();
    // The display start and everything else the CRT controller holds.
    EXPECT_EQ(after.crtc, before.crtc);
    // Map Mask (Sequencer 2) and Read Map Select (Graphics 4) and the two index
    // registers stay as the drawing left them: a program hides the pointer
    // before it touches the VGA. Every other register is the program's.
    for (int i = 0; i < platform::vga::kSequencerRegs; ++i) {
      if (i == 2) continue;
      EXPECT_EQ(after.seq[i], before.seq[i]) << "Sequencer " << i;
    }
    for (int i = 0; i < platform::vga::kGraphicsRegs; ++i) {
      if (i == 4) continue;
      EXPECT_EQ(after.gc[i], before.gc[i]) << "Graphics Controller " << i;
    }
    EXPECT_EQ(after.misc_output, before.misc_output);
    EXPECT_EQ(after.attr, before.attr);
    // The pointer went to the page on display, not to the active one.
    const uint8_t other = static_cast<uint8_t>(1 - c.shown);
    EXPECT_EQ(Pixel(218, 351, c.shown), kPointerColour);
    EXPECT_EQ(Pixel(218, 351, other), Pattern(218, 351));
    HidePointer();
    EXPECT_EQ(Pixel(218, 351, c.shown), Pattern(218, 351));
  }
}

}  // namespace
}  // namespace toolkit_testing
