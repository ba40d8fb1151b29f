// The driver's flood fill through the banked window: the 4-connected area
// without border pixels, worked out here by a breadth-first search over the
// frame read back, painted in the fill style; the window moved only when the
// fill reaches another bank.
#include <deque>

#include "bgi_fixture.h"

namespace platform::bgi::testing {
namespace {

constexpr int kWidth = 640, kHeight = 400;

class FillTest : public BgiTest {
 protected:
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(kWidth * kHeight);
    for (uint32_t i = 0; i < frame.size(); ++i) frame[i] = FrameByte(i);
    return frame;
  }

  // The pixels a 4-connected fill from (x, y) reaches without crossing `border`.
  static std::vector<bool> Area(const std::vector<uint8_t>& frame, int x, int y, uint8_t border) {
    std::vector<bool> in(frame.size(), false);
    std::deque<int> open;
    auto visit = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return;
      const int i = py * kWidth + px;
      if (in[i] || frame[i] == border) return;
      in[i] = true;
      open.push_back(i);
    };
    visit(x, y);
    while (!open.empty()) {
      const int i = open.front();
      open.pop_front();
      visit(i % kWidth - 1, i / kWidth), visit(i % kWidth + 1, i / kWidth);
      visit(i % kWidth, i / kWidth - 1), visit(i % kWidth, i / kWidth + 1);
    }
    return in;
  }

  void ExpectFrame(const std::vector<uint8_t>& expected) {
    int wrong = 0;
    for (uint32_t i = 0; i < expected.size(); ++i) {
      const uint8_t got = FrameByte(i);
      if (got != expected[i] && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " is " << int{got}
                      << ", not " << int{expected[i]};
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // A frame across all four banks: a box with a diagonal, a wall with a gap
  // and a few dots, in colour 10; colour 12 pixels stand inside (not border).
  void DrawWalls() {
    SetColor(10);
    Line(20, 30, 620, 30), Line(620, 30, 620, 370), Line(620, 370, 20, 370);
    Line(20, 370, 20, 30), Line(20, 30, 620, 370);
    Line(300, 370, 300, 250);  // a wall from the bottom, open at its top
    for (int16_t i = 0; i < 40; ++i) PutPixel(static_cast<int16_t>(100 + 11 * i), 300, 10);
    PutPixel(400, 320, 12);
  }
};

TEST_F(FillTest, AFillAcrossBanksPaintsTheAreaItReaches) {
  ASSERT_EQ(Start(1), kGrOk);
  DrawWalls();
  std::vector<uint8_t> expected = Frame();
  const std::vector<bool> area = Area(expected, 200, 350, 10);  // below the diagonal
  for (size_t i = 0; i < area.size(); ++i) {
    if (area[i]) expected[i] = 12;
  }
  ASSERT_TRUE(area[330 * kWidth + 500]) << "the area reaches past the wall, into bank 3";
  ASSERT_FALSE(area[100 * kWidth + 500]) << "but not above the diagonal";
  SetFillStyle(kSolidFill, 12);
  Forget();
  FloodFill(200, 350, 10);
  EXPECT_EQ(GraphResult(), kGrOk);
  ExpectFrame(expected);
  const std::vector<uint16_t> sets = Sets();
  ASSERT_FALSE(sets.empty());
  EXPECT_NE(sets.front(), 3) << "the walls left the window on bank 3 (row 370)";
  for (size_t i = 1; i < sets.size(); ++i) {
    EXPECT_NE(sets[i], sets[i - 1]) << "set " << i << " moved the window nowhere";
  }
}

TEST_F(FillTest, AFullScreenFillPaintsEveryPixel) {
  ASSERT_EQ(Start(1), kGrOk);
  SetFillStyle(kSolidFill, 12);
  FloodFill(320, 200, 10);
  EXPECT_EQ(GraphResult(), kGrOk);
  ExpectFrame(std::vector<uint8_t>(kWidth * kHeight, 12));
}

TEST_F(FillTest, APatternWithBackgroundRowsIsPaintedOnceAndEnds) {
  ASSERT_EQ(Start(1), kGrOk);
  DrawWalls();
  std::vector<uint8_t> expected = Frame();
  const std::vector<bool> area = Area(expected, 500, 60, 10);  // above the diagonal
  // Horizontal lines: two rows of the fill colour, two of the background.
  for (size_t i = 0; i < area.size(); ++i) {
    if (area[i]) expected[i] = (i / kWidth) % 4 < 2 ? 12 : 0;
  }
  SetFillStyle(kLineFill, 12);
  FloodFill(500, 60, 10);
  EXPECT_EQ(GraphResult(), kGrOk);
  ExpectFrame(expected);
}

TEST_F(FillTest, EmptyFillPaintsTheBackground) {
  ASSERT_EQ(Start(1), kGrOk);
  SetColor(10);
  Line(0, 200, 639, 200);
  SetFillStyle(kSolidFill, 12);
  FloodFill(5, 5, 10);
  SetFillStyle(kEmptyFill, 12);
  FloodFill(5, 5, 10);
  std::vector<uint8_t> expected(kWidth * kHeight, 0);
  for (int x = 0; x < kWidth; ++x) expected[200 * kWidth + x] = 10;
  ExpectFrame(expected);
}

TEST_F(FillTest, ASeedOnTheBorderOrOffTheScreenPaintsNothing) {
  ASSERT_EQ(Start(1), kGrOk);
  DrawWalls();
  const std::vector<uint8_t> before = Frame();
  SetFillStyle(kSolidFill, 12);
  FloodFill(20, 100, 10);  // on the left wall
  FloodFill(-1, 100, 10);
  FloodFill(100, 400, 10);
  EXPECT_EQ(GraphResult(), kGrOk);
  ExpectFrame(before);
}

TEST_F(FillTest, TooLittleMemoryForTheSeedsStopsTheFillWithItsCode) {
  SetGraphBufSize(256);  // 64 seeds
  ASSERT_EQ(Start(1), kGrOk);
  SetColor(10);
  // A comb: every row from 100 to 300 holds 160 open runs.
  for (int16_t x = 0; x < kWidth; x += 4) Line(x, 100, x, 300);
  SetFillStyle(kSolidFill, 12);
  FloodFill(1, 50, 10);
  EXPECT_EQ(GraphResult(), kGrNoFloodMem);
  CloseGraph();
  SetGraphBufSize(kDefaultGraphBufSize);
  ASSERT_EQ(Start(1), kGrOk);
  SetColor(10);
  for (int16_t x = 0; x < kWidth; x += 4) Line(x, 100, x, 300);
  std::vector<uint8_t> expected = Frame();
  for (uint8_t& b : expected) b = b == 10 ? 10 : 12;  // the comb's teeth join above and below
  SetFillStyle(kSolidFill, 12);
  FloodFill(1, 50, 10);
  EXPECT_EQ(GraphResult(), kGrOk) << "the default memory holds these seeds";
  ExpectFrame(expected);
}

TEST_F(FillTest, Mode13hFillsWithoutAWindow) {
  ASSERT_EQ(Start(0), kGrOk);
  SetColor(10);
  Line(0, 100, 319, 100);
  SetFillStyle(kSolidFill, 12);
  Forget();
  FloodFill(10, 150, 10);
  EXPECT_TRUE(calls_.empty());
  for (uint32_t a : {0u, 99u * 320, 100u * 320 + 5, 101u * 320, 199u * 320 + 319}) {
    const uint8_t want = a < 100 * 320 ? 0 : a < 101 * 320 ? 10 : 12;
    EXPECT_EQ(pc_.vga().PeekPlane(a & 3, a & ~3u), want) << a;
  }
}

}  // namespace
}  // namespace platform::bgi::testing
