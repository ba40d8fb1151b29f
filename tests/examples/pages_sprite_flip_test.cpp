// pages_sprite_flip end to end: the program looks for a key once a frame, so
// the script counts frames in key waits. Each frame must show the background
// with the ball at the one place of its bounce, and nothing of the frames
// before it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "tests/demos/gif_demos/demo_run.h"
#include "tests/support/files.h"

namespace {

using namespace gif_demos;

constexpr Rgb kRed{255, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 170, 0};

// The ball's colour at (x, y) of its 16x16 square, or nothing (the background):
// a disc of radius 7.5 round the square's centre, white within 2 pixels of (4.5, 4.5).
std::optional<Rgb> Ball(int x, int y) {
  if (std::hypot(x - 7.5, y - 7.5) > 7.5) return std::nullopt;
  return std::hypot(x - 4.5, y - 4.5) <= 2.0 ? kWhite : kRed;
}

// Key waits, then a capture: the program's first key wait comes before frame
// 0 is shown, so after the nth wait frame n - 2 is on display.
std::string Capture(int waits, const std::string& png) {
  std::string script;
  for (int i = 0; i < waits; ++i) script += "wait-key\n";
  return script + "capture " + png + "\n";
}

TEST(PagesSpriteFlip, EachFrameShowsTheBallOnceWhereItsBounceHasTakenIt) {
  // Frame n (from 0) has the ball's corner at (20 + 3n, 30 + 2n) until it meets
  // the bottom of the sky at n = 77 (y = 184); then it goes up: frame 78 at (254, 182).
  struct Case {
    int frame, x, y;
  };
  constexpr Case kFirst{0, 20, 30}, kLater{78, 254, 182};
  DemoRun run;
  RunDemo(run, "pages_sprite_flip", "frames",
          {Capture(kFirst.frame + 2, "first.png") +
               Capture(kLater.frame - kFirst.frame, "later.png") + "key Space\n",
           {},
           {},
           {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture first = Frame(run, "first.png");
  const Picture later = Frame(run, "later.png");
  ASSERT_EQ(first.width, 320);
  ASSERT_EQ(first.height, 480) << "240 rows, each on two scan lines";
  ASSERT_EQ(later.height, 480);

  // The background, where the ball is not: a sky of 16 greys getting lighter
  // downwards, one each 12.5 rows, and the grass from row 200.
  int levels = 0;
  for (int y = 0; y < 200; ++y) {
    const Rgb row = first.at(0, 2 * y);
    EXPECT_TRUE(row.r == row.g && row.g == row.b) << "row " << y << " is grey";
    if (y > 0 && !(row == first.at(0, 2 * y - 2))) {
      ++levels;
      EXPECT_GT(row.r, first.at(0, 2 * y - 2).r) << "row " << y;
    }
    for (int x = 0; x < 320; ++x) {
      const bool ball = x >= kFirst.x && x < kFirst.x + 16 && y >= kFirst.y && y < kFirst.y + 16 &&
                        Ball(x - kFirst.x, y - kFirst.y);
      if (!ball) {
        ASSERT_EQ(first.at(x, 2 * y), row) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(levels, 15);
  EXPECT_EQ(first.at(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(first.at(0, 2 * 199), kWhite);
  EXPECT_EQ(first.at(5, 2 * 205), kGreen);

  // Each frame: the ball at its place over the background, and no trace of it
  // anywhere else. The sky's rows are one grey each (column 0 never has the
  // ball); the grass has no ball in either frame.
  const auto background = [&](int x, int row) { return first.at(row < 400 ? 0 : x, row); };
  struct Shown {
    const char* name;
    const Picture* picture;
    Case here;
  };
  for (const Shown& s : {Shown{"first", &first, kFirst}, Shown{"later", &later, kLater}}) {
    SCOPED_TRACE(s.name);
    const Case c = s.here;
    const Mismatch m = Compare(*s.picture, 0, 0, 320, 480, [&](int x, int row) {
      const int y = row / 2;
      if (x >= c.x && x < c.x + 16 && y >= c.y && y < c.y + 16) {
        if (const auto ball = Ball(x - c.x, y - c.y)) return *ball;
      }
      return background(x, row);
    });
    EXPECT_EQ(m.count, 0) << m.first;
  }
}

TEST(PagesSpriteFlip, TheTourEndsWithTheKey) {
  DemoRun run;
  RunDemo(
      run, "pages_sprite_flip", "tour",
      {support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "examples/pages_sprite_flip/tour.script"),
       {},
       {},
       {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* png : {"sprite-frame1.png", "sprite-frame3.png", "sprite-later.png"}) {
    EXPECT_EQ(Frame(run, png).height, 480) << png;
  }
}

}  // namespace
