// The pointer when the mickeys counted since the window's origin equal the
// ratio exactly: the window slides, and the pointer stops at MaxX and MaxY.
#include <gtest/gtest.h>

#include "tests/toolkit/mouse/mouse_fixture.h"
#include "toolkit/image.h"

namespace toolkit_testing {
namespace {

class MouseEdgeTest : public MouseFixture {
 protected:
  void Start() {
    Boot(true);
    InitImage();
    InitMouse();
    InitUnchained();
    SetModeSize(320, 400);
  }
};

TEST_F(MouseEdgeTest, AnOffsetEqualToTheRatioStaysInsideThePage) {
  // The last position is (ratio - 1) * pixels div ratio, worked out by hand.
  struct Case {
    uint16_t ratio;
    int from_left;  // mickeys to the right edge from the left one: the window first slides
    uint16_t x, y;
  } cases[] = {
      {1024, 0, 319, 399},    {1024, 3000, 319, 399}, {4096, 0, 319, 399},
      {4096, 9000, 319, 399}, {100, 0, 316, 396},     {100, 250, 316, 396},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio) + ", slid " + std::to_string(c.from_left));
    Start();
    SetMouseRatio(c.ratio, c.ratio);
    ShowPointer();
    if (c.from_left != 0) {
      Move(c.from_left, c.from_left);    // the window slides right
      Move(-c.from_left, -c.from_left);  // and back: the origin is the count again
      ASSERT_EQ(X(), 0);
      ASSERT_EQ(Y(), 0);
    }
    Move(c.ratio, c.ratio);
    EXPECT_EQ(X(), c.x);
    EXPECT_EQ(Y(), c.y);
    EXPECT_LE(X(), ScreenState.MaxX);
    EXPECT_LE(Y(), ScreenState.MaxY);
    HidePointer();
  }
}

}  // namespace
}  // namespace toolkit_testing
