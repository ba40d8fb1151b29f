// palette_plasma_cycle end to end: the plasma is drawn once and only the
// palette moves, one place a frame (the program looks for a key once a frame).
// Whatever colour number a pixel has, the frames must show it through the
// palette as set, then one and ten rotations later.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/demos/gif_demos/demo_run.h"
#include "tests/examples/rainbow.h"

namespace {

using namespace gif_demos;

// Entry k of the palette as set.
Rgb Entry(int k) { return examples_test::RainbowEntry(k); }

TEST(PalettePlasmaCycle, EveryPixelKeepsItsColourNumberWhileThePaletteTurns) {
  std::string script = "wait-key\ncapture start.png\nwait-key\ncapture one.png\n";
  for (int i = 0; i < 9; ++i) script += "wait-key\n";
  script += "capture ten.png\nkey Escape\n";
  DemoRun run;
  RunDemo(run, "palette_plasma_cycle", "cycle", {script, {}, {}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture start = Frame(run, "start.png");
  ASSERT_EQ(start.width, 320);
  ASSERT_EQ(start.height, 400) << "200 rows, each on two scan lines";

  // The colour numbers a pixel's colour can stand for (a few colours occur twice).
  std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<int>> numbers;
  for (int k = 0; k < 256; ++k) {
    const Rgb c = Entry(k);
    numbers[{c.r, c.g, c.b}].push_back(k);
  }
  std::set<int> used;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb c = start.at(x, y);
      const auto found = numbers.find({c.r, c.g, c.b});
      ASSERT_NE(found, numbers.end())
          << "(" << x << "," << y << ") " << c << " is not in the palette";
      used.insert(found->second.front());
    }
  }
  EXPECT_GT(used.size(), 200u) << "a plasma uses most of the colours";

  // Entry k shows entry k + n's colour after n rotations.
  for (const auto& [png, steps] : {std::pair{"one.png", 1}, std::pair{"ten.png", 10}}) {
    SCOPED_TRACE(png);
    const Picture later = Frame(run, png);
    ASSERT_EQ(later.height, 400);
    int wrong = 0, moved = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 320; ++x) {
        const Rgb c = start.at(x, y), now = later.at(x, y);
        bool ok = false;
        for (int k : numbers.at({c.r, c.g, c.b})) ok = ok || Entry(k + steps) == now;
        wrong += !ok;
        moved += !(now == c);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(moved, 320 * 400 * 9 / 10) << "almost every pixel changes colour";
  }
}

}  // namespace
