// The span flood fill: what it paints, what it leaves, and its heap queue.
#include <gtest/gtest.h>

#include "platform/runtime/heap.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

namespace rt = platform::runtime;

class FillTest : public ToolkitPc {
 protected:
  void Enter320x200(uint32_t heap_kb = 0) {
    Boot("vga", heap_kb);
    InitUnchained();
  }
  void Box(int x1, int y1, int x2, int y2, uint8_t colour) {
    ScreenState.DrawColor = colour;
    FillBox(x1, y1, x2, y2);
  }
  int CountOf(uint8_t colour) {
    int n = 0;
    for (int y = 0; y <= ScreenState.MaxY; ++y) {
      for (int x = 0; x <= ScreenState.MaxX; ++x) n += ActivePixel(x, y) == colour;
    }
    return n;
  }
};

TEST_F(FillTest, AStartOfTheFillColourTakesNothingAndPaintsNothing) {
  Enter320x200();
  Box(0, 0, 319, 199, 12);
  const uint16_t top = rt::HeapTopSegment();
  FillQueueSize = 7;
  ScreenState.DrawColor = 12;
  FloodFill(100, 100);
  EXPECT_EQ(rt::HeapTopSegment(), top) << "no queue was taken";
  EXPECT_EQ(FillQueueSize, 7) << "returns before sizing the queue";
  EXPECT_EQ(CountOf(12), 64000);
}

TEST_F(FillTest, ASinglePixelSurroundedByOtherColours) {
  Enter320x200();
  Box(0, 0, 319, 199, 5);
  PutPixel(100, 50, 0);
  PutPixel(101, 51, 0);  // touches only at a corner
  PutPixel(99, 49, 0);
  const uint32_t free_before = rt::MaxAvail();
  ScreenState.DrawColor = 12;
  FloodFill(100, 50);
  EXPECT_EQ(ActivePixel(100, 50), 12);
  EXPECT_EQ(ActivePixel(101, 51), 0);
  EXPECT_EQ(ActivePixel(99, 49), 0);
  EXPECT_EQ(CountOf(12), 1);
  EXPECT_EQ(CountOf(5), 64000 - 3);
  EXPECT_EQ(FillQueueSize, 16383);
  EXPECT_EQ(rt::MaxAvail(), free_before) << "the queue block was given back";
}

TEST_F(FillTest, RegionsStopAtTheirBordersAndThePageEdges) {
  Enter320x200();
  // A wall at column 100 and a closed box; the left part touches three page edges.
  Box(100, 0, 100, 199, 5);
  Box(150, 50, 200, 100, 5);
  Box(151, 51, 199, 99, 0);
  ScreenState.DrawColor = 12;
  FloodFill(10, 10);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = x < 100 ? 12 : x == 100 ? 5 : ActivePixel(x, y);
      ASSERT_EQ(ActivePixel(x, y), want) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(CountOf(12), 100 * 200);
  // The right part around the box, up to column 319 and rows 0 and 199.
  ScreenState.DrawColor = 9;
  FloodFill(319, 199);
  EXPECT_EQ(CountOf(9), 219 * 200 - 51 * 51);
  EXPECT_EQ(ActivePixel(160, 60), 0) << "inside the box";
  EXPECT_EQ(CountOf(0), 49 * 49);
}

TEST_F(FillTest, TheWholePageStaysInsideItsPage) {
  Enter320x200();
  // Pages 0 and 2 have the region's colour too; the fill must not reach them.
  SetActivePage(1);
  const uint32_t free_before = rt::MaxAvail();
  ScreenState.DrawColor = 12;
  FloodFill(160, 100);
  EXPECT_EQ(CountOf(12), 64000);
  SetActivePage(0);
  EXPECT_EQ(CountOf(0), 64000);
  SetActivePage(2);
  EXPECT_EQ(CountOf(0), 64000);
  EXPECT_EQ(rt::MaxAvail(), free_before);
}

TEST_F(FillTest, DiagonalsDoNotConnect) {
  Enter320x200();
  // A checkerboard: every colour-0 pixel touches the others only at corners.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) PutPixel(x, y, (x + y) % 2 ? 5 : 0);
  }
  Box(20, 0, 20, 20, 5);
  Box(0, 20, 20, 20, 5);
  ScreenState.DrawColor = 12;
  FloodFill(4, 6);
  EXPECT_EQ(CountOf(12), 1);
  EXPECT_EQ(ActivePixel(4, 6), 12);
}

TEST_F(FillTest, ColourTenAroundAPixelOfTheLine) {
  Enter320x200();
  ScreenState.DrawColor = 10;
  DrawLine(0, 75, 200, 75);
  DrawLine(100, 0, 100, 150);
  DrawLine(250, 0, 259, 9);  // a diagonal: its pixels touch only at corners
  PutPixel(300, 100, 10);
  ScreenState.DrawColor = 12;
  FloodFill(100, 75);  // where the lines cross
  EXPECT_EQ(CountOf(12), 201 + 150);
  EXPECT_EQ(CountOf(10), 10 + 1);
  FloodFill(255, 5);
  EXPECT_EQ(CountOf(12), 201 + 150 + 1);
}

class SmallHeapFill : public FillTest {
 protected:
  // Teeth: row 0 free, then every odd column a wall down to the bottom, so
  // scanning row 1 from row 0 queues one seed for each of the 160 even columns.
  void DrawComb() {
    for (int x = 1; x < 320; x += 2) Box(x, 1, x, 199, 5);
  }
  int PaintedColumns() {
    int n = 0;
    for (int x = 0; x < 320; x += 2) n += ActivePixel(x, 199) == 12;
    return n;
  }
};

TEST_F(SmallHeapFill, AFullQueueDropsSeedsSilently) {
  Enter320x200(1);  // a 1 KB heap
  platform::FarPtr taken;
  rt::GetMem(taken, static_cast<uint16_t>(rt::MaxAvail() - 400));
  ASSERT_EQ(rt::MaxAvail(), 400u);
  DrawComb();
  ScreenState.DrawColor = 12;
  FloodFill(0, 0);
  EXPECT_EQ(FillQueueSize, 99);
  EXPECT_EQ(rt::MaxAvail(), 400u) << "the 396-byte queue was given back";
  // 98 points fit: the first 98 teeth from the left, each filled to the bottom.
  EXPECT_EQ(PaintedColumns(), 98);
  EXPECT_EQ(ActivePixel(194, 199), 12);
  EXPECT_EQ(ActivePixel(196, 1), 0);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(ActivePixel(x, 0), 12) << x;
}

TEST_F(SmallHeapFill, ALargeQueueFillsEveryTooth) {
  Enter320x200();
  DrawComb();
  ScreenState.DrawColor = 12;
  FloodFill(0, 0);
  EXPECT_EQ(FillQueueSize, 16383);
  EXPECT_EQ(PaintedColumns(), 160);
}

TEST_F(SmallHeapFill, TheUnitsHeapSettingSizesTheQueue) {
  // 2 KB, with 1024 + 8 bytes taken: 1016 free, 253 entries.
  Enter320x200(2);
  platform::FarPtr a, b;
  rt::GetMem(a, 1024);
  rt::GetMem(b, 8);
  ASSERT_EQ(rt::MaxAvail(), 1016u);
  DrawComb();
  ScreenState.DrawColor = 12;
  FloodFill(0, 0);
  EXPECT_EQ(FillQueueSize, 253);
  EXPECT_EQ(PaintedColumns(), 160);
}

TEST_F(SmallHeapFill, TooSmallForAnyQueuePaintsNothing) {
  Enter320x200(1);
  platform::FarPtr taken;
  rt::GetMem(taken, static_cast<uint16_t>(rt::MaxAvail() - 8));
  ASSERT_EQ(rt::MaxAvail(), 8u);
  ScreenState.DrawColor = 12;
  FloodFill(0, 0);
  EXPECT_EQ(CountOf(12), 0);
  EXPECT_EQ(rt::MaxAvail(), 8u);
}

TEST_F(FillTest, SuperVgaPageIsFilledAcrossTheWindow) {
  Boot("svga");
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  SetActivePage(1);
  Box(320, 0, 320, 399, 5);
  ScreenState.DrawColor = 12;
  FloodFill(639, 399);
  EXPECT_EQ(CountOf(12), 319 * 400);
  EXPECT_EQ(ActivePixel(319, 200), 0);
}

TEST_F(FillTest, RunsWiderThan640PixelsAreScannedWhole) {
  Boot("svga");
  ASSERT_TRUE(InitSuperVga(0));
  SetModeSize(720, 200);
  ASSERT_EQ(ScreenState.MaxX, 719);
  // Row 1 is walled off except at its right end: the only way down is the
  // seed that the scan of row 1 finds beyond column 640.
  Box(0, 1, 699, 1, 5);
  ScreenState.DrawColor = 12;
  FloodFill(0, 0);
  EXPECT_EQ(ActivePixel(0, 199), 12);
  EXPECT_EQ(CountOf(12), 720 * 200 - 700);
}

}  // namespace
}  // namespace toolkit_testing
