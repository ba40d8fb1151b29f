// Lines, runs and boxes, read back from the planes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

using Point = std::pair<int, int>;

// Bresenham's line as the drawing rules give it: ordered along the major axis
// (X-major when the spans are equal), error 2*minor - major, a minor step
// whenever the error is not negative, one pixel per major step.
std::set<Point> ExpectedLine(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool x_major = dx >= dy;
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int minor_step = x_major ? (y2 < y1 ? -1 : 1) : (x2 < x1 ? -1 : 1);
  std::set<Point> points;
  int x = x1, y = y1;
  int e = 2 * minor - major;
  points.insert({x, y});
  for (int i = 0; i < major; ++i) {
    if (e >= 0) {
      (x_major ? y : x) += minor_step;
      e -= 2 * major;
    }
    e += 2 * minor;
    (x_major ? x : y) += 1;
    points.insert({x, y});
  }
  return points;
}

class LinesTest : public ToolkitPc {
 protected:
  void Enter320x200() {
    Boot("vga");
    InitUnchained();
  }
  // The pixels of the active page that have `colour`, inside the box.
  std::set<Point> PixelsOf(uint8_t colour, int x_end, int y_end) {
    std::set<Point> found;
    for (int y = 0; y < y_end; ++y) {
      for (int x = 0; x < x_end; ++x) {
        if (ActivePixel(x, y) == colour) found.insert({x, y});
      }
    }
    return found;
  }
  std::set<Point> Page() {
    return PixelsOf(ScreenState.DrawColor, ScreenState.MaxX + 1, ScreenState.MaxY + 1);
  }
};

TEST_F(LinesTest, WorkedExamples) {
  Enter320x200();
  ScreenState.DrawColor = 10;
  struct Case {
    int x1, y1, x2, y2;
    std::set<Point> pixels;
  } cases[] = {
      {0, 0, 7, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}},
      {7, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}},
      {0, 0, 2, 7, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}}},
      {2, 7, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}}},
      {5, 5, 5, 5, {{5, 5}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},  // diagonal: a step every pixel
      {2, 4, 9, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
      {6, 1, 6, 4, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},
  };
  for (const Case& c : cases) {
    ClearPage();
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Page(), c.pixels) << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2
                                << ")";
  }
}

TEST_F(LinesTest, ASinglePointGoesThroughPutPixel) {
  Enter320x200();
  ScreenState.DrawColor = 13;
  DrawLine(6, 9, 6, 9);
  EXPECT_EQ(ActivePixel(6, 9), 13);
  EXPECT_EQ(Seq(0x02), 1 << 2);
  EXPECT_EQ(Page().size(), 1u);
}

TEST_F(LinesTest, RandomLinesMatchBresenhamInEitherDirection) {
  struct Case {
    const char* adapter;
    uint16_t width, height;  // 0: the 320x200 mode; 640: the SuperVGA mode
    int lines;
  } cases[] = {{"vga", 0, 0, 120}, {"vga", 360, 240, 20}, {"svga", 640, 400, 20}};
  std::mt19937 random(20240611);
  for (const Case& c : cases) {
    Boot(c.adapter);
    if (c.width == 640) {
      ASSERT_TRUE(InitSuperVga(0));
    } else {
      InitUnchained();
      if (c.width != 0) SetModeSize(c.width, c.height);
    }
    SetActivePage(ScreenState.LastPage);  // away from offset 0
    ScreenState.DrawColor = 12;
    for (int i = 0; i < c.lines; ++i) {
      std::uniform_int_distribution<int> rx(0, ScreenState.MaxX), ry(0, ScreenState.MaxY);
      int x1 = rx(random), y1 = ry(random), x2 = rx(random), y2 = ry(random);
      if (i % 10 == 1) y2 = y1;  // some horizontal, vertical and diagonal ones
      if (i % 10 == 2) x2 = x1;
      if (i % 10 == 3) y2 = std::min<int>(ScreenState.MaxY, y1 + std::abs(x2 - x1));
      if (i % 10 == 3) x2 = x1 + (y2 - y1) * (x2 < x1 ? -1 : 1);
      const std::set<Point> expected = ExpectedLine(x1, y1, x2, y2);
      ClearPage();
      DrawLine(x1, y1, x2, y2);
      ASSERT_EQ(Page(), expected) << c.adapter << " (" << x1 << ", " << y1 << ")-(" << x2 << ", "
                                  << y2 << ")";
      ClearPage();
      DrawLine(x2, y2, x1, y1);
      ASSERT_EQ(Page(), expected) << c.adapter << " reversed (" << x1 << ", " << y1 << ")-(" << x2
                                  << ", " << y2 << ")";
    }
  }
}

TEST_F(LinesTest, HorizontalRunsTakeWholeBytesAfterTheFirst) {
  Enter320x200();
  struct Case {
    int x1, x2;
    uint8_t map_mask_after;  // the last mask the run wrote
  } cases[] = {
      {0, 15, 0x0F},  // 0-3 one by one, 4-11 one word, 12-15 one byte
      {1, 6, 0x08},   // 1-3, then 4-6 one by one from plane 0
      {1, 3, 0x01},   // ends on plane 3: the mask goes back to 1 and nothing more
      {5, 5, 0x04},   {5, 2, 0x04},   {2, 5, 0x04},  {3, 4, 0x02},
      {0, 319, 0x0F}, {2, 300, 0x02}, {7, 20, 0x02}, {0, 11, 0x0F},
  };
  for (const Case& c : cases) {
    // A background of colour 1, so stray stores show.
    ScreenState.DrawColor = 1;
    FillBox(0, 0, 319, 2);
    ScreenState.DrawColor = 14;
    DrawHLine(c.x1, 1, c.x2);
    const int lo = std::min(c.x1, c.x2), hi = std::max(c.x1, c.x2);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t want = (y == 1 && x >= lo && x <= hi) ? 14 : 1;
        ASSERT_EQ(ActivePixel(x, y), want)
            << c.x1 << "-" << c.x2 << " at (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(Seq(0x02), c.map_mask_after) << c.x1 << "-" << c.x2;
  }
}

TEST_F(LinesTest, VerticalRunsAndBoxesInAnyOrder) {
  Enter320x200();
  SetActivePage(2);
  ScreenState.DrawColor = 6;
  DrawVLine(9, 30, 30);
  EXPECT_EQ(Page(), (std::set<Point>{{9, 30}}));
  ClearPage();
  DrawVLine(9, 33, 30);
  EXPECT_EQ(Page(), (std::set<Point>{{9, 30}, {9, 31}, {9, 32}, {9, 33}}));
  EXPECT_EQ(Seq(0x02), 0x02);

  std::set<Point> box;
  for (int y = 20; y <= 24; ++y) {
    for (int x = 5; x <= 17; ++x) box.insert({x, y});
  }
  const int corners[4][4] = {{5, 20, 17, 24}, {17, 24, 5, 20}, {17, 20, 5, 24}, {5, 24, 17, 20}};
  for (const auto& k : corners) {
    ClearPage();
    FillBox(k[0], k[1], k[2], k[3]);
    EXPECT_EQ(Page(), box) << k[0] << "," << k[1] << " " << k[2] << "," << k[3];
  }
  ClearPage();
  FillBox(40, 50, 40, 45);
  EXPECT_EQ(Page().size(), 6u) << "X1 = X2: one vertical run";
  // Whole page, last column and row included.
  FillBox(0, 0, 319, 199);
  EXPECT_EQ(Page().size(), 64000u);
}

}  // namespace
}  // namespace toolkit_testing
