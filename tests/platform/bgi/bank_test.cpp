// The driver's window: moved by 4F05h exactly when a drawing reaches a part
// of the frame the window does not show, with every pixel at the right byte
// of the board's linear memory (chain-4: plane L & 3, offset L >> 2).
#include "bgi_fixture.h"

namespace platform::bgi::testing {
namespace {

using Banks = std::vector<uint16_t>;

TEST_F(BgiTest, InitGraphAsksWhereTheWindowIsAndClearsBankByBank) {
  ASSERT_EQ(Start(1), kGrOk);
  // The mode set leaves window A at 0: asked (BH 01h), never set to 0; the
  // clear of 640 x 400 = 256000 bytes then needs banks 1 to 3.
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.front().bh, 0x01);
  EXPECT_EQ(Sets(), (Banks{1, 2, 3}));
  Forget();
  ClearDevice();
  EXPECT_EQ(Sets(), (Banks{0, 1, 2, 3}));
}

TEST_F(BgiTest, TheWindowMovesOnlyWhenAPixelLiesInAnotherBank) {
  ASSERT_EQ(Start(1), kGrOk);  // the clear left the window on bank 3
  Forget();
  for (int16_t x = 0; x < 100; ++x) PutPixel(x, 0, 7);  // bank 0
  EXPECT_EQ(Sets(), (Banks{0}));
  for (int16_t x = 0; x < 100; ++x) PutPixel(x, 101, 7);  // 101 x 640 + 99 < 65536
  EXPECT_EQ(Sets(), (Banks{0}));
  PutPixel(256, 102, 7);  // 102 x 640 + 256 = 65536: bank 1
  PutPixel(257, 102, 7);
  EXPECT_EQ(Sets(), (Banks{0, 1}));
  EXPECT_EQ(GetPixel(255, 102), 0);  // 65535: a read back in bank 0
  EXPECT_EQ(Sets(), (Banks{0, 1, 0}));
}

struct EdgeCase {
  int16_t mode;
  uint16_t width;
  uint32_t linear;  // the frame byte on one side of a window edge
};

TEST_F(BgiTest, PixelsOnBothSidesOfEveryWindowEdgeLandInTheirBank) {
  const EdgeCase modes[] = {{1, 640, 256000}, {2, 640, 307200}, {3, 800, 480000}};
  for (const EdgeCase& m : modes) {
    ASSERT_EQ(Start(m.mode), kGrOk);
    Forget();
    uint8_t colour = 1;
    for (uint32_t edge = 0x10000; edge < m.linear; edge += 0x10000) {
      for (uint32_t linear : {edge - 1, edge}) {
        SCOPED_TRACE("mode " + std::to_string(m.mode) + " byte " + std::to_string(linear));
        const auto x = static_cast<int16_t>(linear % m.width);
        const auto y = static_cast<int16_t>(linear / m.width);
        PutPixel(x, y, colour);
        EXPECT_EQ(FrameByte(linear), colour);
        EXPECT_EQ(Sets().back(), linear >> 16) << "the window shows the pixel's bank";
        EXPECT_EQ(GetPixel(x, y), colour);
        ++colour;
      }
    }
    // The last pixel of the screen, in the last bank.
    PutPixel(static_cast<int16_t>(m.width - 1), static_cast<int16_t>(GetMaxY()), 99);
    EXPECT_EQ(FrameByte(m.linear - 1), 99);
    CloseGraph();
  }
}

TEST_F(BgiTest, PixelsOutsideTheScreenAreNotDrawn) {
  ASSERT_EQ(Start(1), kGrOk);
  Forget();
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 400}, {-32768, 32767}}) {
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 5);
  }
  EXPECT_TRUE(Sets().empty());
  for (uint32_t linear = 0; linear < 256000; linear += 1) ASSERT_EQ(FrameByte(linear), 0);
}

TEST_F(BgiTest, Mode13hHasNoWindowToMove) {
  ASSERT_EQ(Start(0), kGrOk);
  Forget();
  PutPixel(319, 199, 42);
  PutPixel(0, 0, 43);
  // Mode 13h chain-4: CPU offset a is plane a & 3 at offset a & ~3.
  const uint32_t last = 199 * 320 + 319;
  EXPECT_EQ(pc_.vga().PeekPlane(last & 3, last & ~3u), 42);
  EXPECT_EQ(pc_.vga().PeekPlane(0, 0), 43);
  EXPECT_TRUE(calls_.empty());
}

struct LineCase {
  int16_t x1, y1, x2, y2;
  Banks banks;  // the windows set, in order, from bank 3 where the clear ends
};

TEST_F(BgiTest, LinesAcrossBanksMatchTheNearestPixelsAndMoveTheWindowInOrder) {
  const LineCase cases[] = {
      {0, 0, 639, 399, {0, 1, 2, 3}},       // shallow, all four banks
      {639, 399, 0, 0, {2, 1, 0}},          // the same, drawn backwards from bank 3
      {100, 10, 120, 390, {0, 1, 2, 3}},    // steep
      {0, 102, 639, 103, {0, 1}},           // the edge 65536 runs through row 102
      {-100, -50, 700, 450, {0, 1, 2, 3}},  // only the part on the screen is drawn
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " - " + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    ASSERT_EQ(Start(1), kGrOk);
    SetColor(10);
    Forget();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Sets(), c.banks);
    // The picture: one pixel per step of the major axis, at the nearest minor
    // coordinate (halves towards the start point).
    std::vector<uint8_t> expected(256000, 0);
    auto plot = [&](int32_t x, int32_t y) {
      if (x >= 0 && y >= 0 && x < 640 && y < 400) expected[y * 640 + x] = 10;
    };
    const int32_t dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    const int32_t sx = c.x2 >= c.x1 ? 1 : -1, sy = c.y2 >= c.y1 ? 1 : -1;
    if (dx >= dy) {
      for (int32_t i = 0; i <= dx; ++i) {
        plot(c.x1 + sx * i, c.y1 + sy * LineRow(i, dx, dy));
      }
    } else {
      for (int32_t i = 0; i <= dy; ++i) {
        plot(c.x1 + sx * LineRow(i, dy, dx), c.y1 + sy * i);
      }
    }
    int wrong = 0;
    for (uint32_t linear = 0; linear < expected.size(); ++linear) {
      if (FrameByte(linear) != expected[linear] && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << linear % 640 << "," << linear / 640;
      }
    }
    EXPECT_EQ(wrong, 0);
    CloseGraph();
  }
}

}  // namespace
}  // namespace platform::bgi::testing
