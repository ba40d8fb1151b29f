// mouse_paint_blocks end to end, with the mouse of the script: a click on the
// bar chooses a colour, and a stroke leaves the round brush all along its way.
// The frame is worked out here from the brush's shape and the stroke's path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/demos/gif_demos/demo_run.h"
#include "tests/support/files.h"

namespace {

using namespace gif_demos;

// The BIOS's sixteen colours as the screen shows them.
constexpr Rgb kEga[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// Whether the 8x8 brush put with its corner at (bx, by) covers (x, y): a disc
// of radius 4 round the square's centre.
bool Brush(int bx, int by, int x, int y) {
  return x >= bx && x < bx + 8 && y >= by && y < by + 8 &&
         std::hypot(x - bx - 3.5, y - by - 3.5) <= 4.0;
}

TEST(MousePaintBlocks, AClickChoosesGreenAndTheStrokeLeavesTheBrushAllAlongItsWay) {
  DemoRun run;
  RunDemo(run, "mouse_paint_blocks", "tour",
          {support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) /
                             "examples/mouse_paint_blocks/tour.script"),
           {},
           {},
           {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture frame = Frame(run, "paint-strokes.png");
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 480) << "240 rows, each on two scan lines";

  // The script's pointer: (100, 100) when the button goes down, then (140, 100)
  // and (140, 160), where it stays. The brush is centred on it: its corner 4
  // pixels up and left, stamped at every pixel of the way.
  const auto painted = [](int x, int y) {
    for (int bx = 96; bx <= 136; ++bx) {
      if (Brush(bx, 96, x, y)) return true;
    }
    for (int by = 96; by <= 156; ++by) {
      if (Brush(136, by, x, y)) return true;
    }
    return false;
  };
  const Mismatch m = Compare(frame, 0, 0, 320, 480, [&](int x, int row) {
    const int y = row / 2;
    if (x >= 140 && x < 144 && y >= 160 && y < 168) return frame.at(x, row);  // the pointer
    if (y < 16) return kEga[x / 20];                                          // the bar
    if (y < 18) return kEga[2];  // the chosen colour's line
    return painted(x, y) ? kEga[2] : kEga[15];
  });
  EXPECT_EQ(m.count, 0) << m.first;
  EXPECT_EQ(frame.at(140, 2 * 160), kEga[0]) << "the pointer is black";
}

TEST(MousePaintBlocks, WithoutAMouseDriverItSaysSoAndEnds) {
  DemoRun run;
  RunDemo(run, "mouse_paint_blocks", "no_mouse", {"", {{"UNCHAINED_MOUSE", "none"}}, {}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "This example needs a mouse.\n");
}

}  // namespace
