// Nearest colour and rotation on palettes in memory, against cases worked by hand.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/palette.h"

namespace {

struct Entry {
  int index;
  RgbColor colour;
};

RgbPalette Make(RgbColor fill, const std::vector<Entry>& entries) {
  RgbPalette pal;
  pal.fill(fill);
  for (const Entry& e : entries) pal[e.index] = e.colour;
  return pal;
}

TEST(FindColor, HandWorkedCases) {
  struct Case {
    const char* name;
    RgbColor fill;
    std::vector<Entry> entries;
    RgbColor wanted;
    int expected;
  };
  const Case cases[] = {
      {"exact at 7 and 9: the lower wins",
       {0, 0, 0},
       {{7, {10, 20, 30}}, {9, {10, 20, 30}}},
       {10, 20, 30},
       7},
      {"nearest at 7 and 9, distance 2: the higher wins",
       {63, 63, 63},
       {{7, {11, 21, 30}}, {9, {10, 20, 32}}},
       {10, 20, 30},
       9},
      {"all black, white wanted: 189 everywhere, the last wins", {0, 0, 0}, {}, {63, 63, 63}, 255},
      {"black wanted, entry 0 black", {0, 0, 0}, {}, {0, 0, 0}, 0},
      {"only exact match at the top", {63, 0, 0}, {{255, {1, 2, 3}}}, {1, 2, 3}, 255},
      {"exact at 0 beats a later exact",
       {5, 5, 5},
       {{0, {9, 9, 9}}, {200, {9, 9, 9}}},
       {9, 9, 9},
       0},
      {"nearer low entry beats a farther high one",
       {63, 63, 63},
       {{3, {10, 10, 11}}, {200, {10, 12, 10}}},
       {10, 10, 10},
       3},
      {"tie at distance 1 between the range ends",
       {40, 40, 40},
       {{0, {10, 10, 11}}, {255, {9, 10, 10}}},
       {10, 10, 10},
       255},
      {"distances of one component each",
       {63, 63, 63},
       {{20, {0, 5, 0}}, {21, {0, 0, 4}}, {22, {3, 0, 0}}},
       {0, 0, 0},
       22},
      // 8-bit arithmetic: 200 - 0 is the signed byte -56, magnitude 56, below 100.
      {"a difference read as a signed byte", {100, 0, 0}, {{50, {200, 0, 0}}}, {0, 0, 0}, 50},
      // 128 + 128 + 128 kept to a byte is 128, below the 189 of white.
      {"a sum kept to a byte", {128, 128, 128}, {{20, {63, 63, 63}}}, {0, 0, 0}, 255},
  };
  for (const Case& c : cases) {
    const RgbPalette pal = Make(c.fill, c.entries);
    const RgbPalette copy = pal;
    EXPECT_EQ(FindColor(pal, c.wanted.Red, c.wanted.Green, c.wanted.Blue), c.expected) << c.name;
    for (int i = 0; i < 256; ++i) {
      ASSERT_TRUE(pal[i].Red == copy[i].Red && pal[i].Green == copy[i].Green &&
                  pal[i].Blue == copy[i].Blue)
          << c.name << ": entry " << i << " changed";
    }
  }
}

// Entry i holds a colour of its own, so any entry tells where it came from.
RgbPalette Numbered() {
  RgbPalette pal;
  for (int i = 0; i < 256; ++i) {
    pal[i] = RgbColor{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i ^ 0x55)};
  }
  return pal;
}

bool Same(const RgbColor& a, const RgbColor& b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

TEST(RotatePalette, HandWorkedCases) {
  struct Case {
    uint8_t first, last, direction;
    // Which old entry each entry of the range holds afterwards, from First up.
    std::vector<int> from;
  };
  const Case cases[] = {
      {10, 12, 1, {11, 12, 10}},  // towards lower indices
      {10, 12, 0, {12, 10, 11}},  // towards higher indices
      {10, 12, 2, {12, 10, 11}},  // any direction but 1 goes up
      {10, 12, 255, {12, 10, 11}},
      {5, 5, 1, {5}},  // one entry: nothing moves
      {5, 5, 0, {5}},
      {254, 255, 1, {255, 254}},  // two entries swap either way
      {0, 1, 0, {1, 0}},
      {0, 3, 1, {1, 2, 3, 0}},
      {252, 255, 0, {255, 252, 253, 254}},
  };
  const RgbPalette old = Numbered();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "RotatePalette (" << int{c.first} << ", " << int{c.last}
                                    << ", " << int{c.direction} << ")");
    RgbPalette pal = old;
    RotatePalette(pal, c.first, c.last, c.direction);
    for (int i = 0; i < 256; ++i) {
      const bool in_range = i >= c.first && i <= c.last;
      const int source = in_range ? c.from[i - c.first] : i;
      ASSERT_TRUE(Same(pal[i], old[source])) << "entry " << i << " should hold old " << source;
    }
  }
}

TEST(RotatePalette, WholeRangeEndsAndFullCycles) {
  const RgbPalette old = Numbered();
  RgbPalette down = old;
  RotatePalette(down, 0, 255, 1);
  EXPECT_TRUE(Same(down[0], old[1]));
  EXPECT_TRUE(Same(down[254], old[255]));
  EXPECT_TRUE(Same(down[255], old[0]));
  RgbPalette up = old;
  RotatePalette(up, 0, 255, 0);
  EXPECT_TRUE(Same(up[0], old[255]));
  EXPECT_TRUE(Same(up[1], old[0]));
  EXPECT_TRUE(Same(up[255], old[254]));

  for (uint8_t direction : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(testing::Message() << "direction " << int{direction});
    RgbPalette pal = old;
    for (int n = 0; n < 256; ++n) {
      RotatePalette(pal, 0, 255, direction);
      if (n == 0 || n == 254) {
        EXPECT_FALSE(Same(pal[0], old[0])) << "after " << n + 1;
      }
    }
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(pal[i], old[i])) << "entry " << i;
  }
}

}  // namespace
