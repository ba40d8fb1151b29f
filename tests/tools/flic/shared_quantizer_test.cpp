// The median cut flicenc shares with picturetool: the mapping's sorted search
// against the plain nearest-entry scan, and a palette over several frames.
#include <gtest/gtest.h>

#include "tools/pictures/quantize.h"

namespace pictures {
namespace {

TEST(SharedQuantizer, MappingTakesTheNearestEntryTiesIncluded) {
  uint32_t seed = 7;
  auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16); };
  struct Case {
    const char* what;
    Palette palette;
  };
  std::vector<Case> cases(4);
  cases[0].what = "random entries";
  for (Rgb& c : cases[0].palette) c = {next(), next(), next()};
  cases[1].what = "eight colours, each many times over";
  for (size_t e = 0; e < 256; ++e) cases[1].palette[e] = cases[0].palette[e % 8];
  cases[2].what = "twenty entries and black after them, as the median cut leaves it";
  for (size_t e = 0; e < 20; ++e) cases[2].palette[e] = cases[0].palette[e];
  cases[3].what = "one red for all";
  for (Rgb& c : cases[3].palette) c = {128, next(), next()};
  RgbImage colours(64, 64);
  for (Rgb& p : colours.pixels) p = {next(), next(), next()};
  // Exact hits too, and colours off an entry in red alone, whose nearest
  // entries tie at the distance where the search stops.
  for (int k = 0; k < 64; ++k) {
    const Rgb& c = cases[0].palette[k];
    colours.pixels[k] = c;
    colours.pixels[64 + k] = {static_cast<uint8_t>(c.r ^ 3), c.g, c.b};
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IndexedImage mapped = MapToPalette(colours, c.palette, false);
    for (size_t i = 0; i < colours.pixels.size(); ++i) {
      const Rgb& p = colours.pixels[i];
      ASSERT_EQ(mapped.pixels[i], NearestEntry(c.palette, p.r, p.g, p.b)) << "pixel " << i;
    }
  }
}

TEST(SharedQuantizer, APaletteOverFramesIsThatOfThemSideBySide) {
  std::vector<RgbImage> frames(3, RgbImage(40, 30));
  RgbImage side_by_side(40, 90);
  for (int f = 0; f < 3; ++f) {
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const Rgb c{static_cast<uint8_t>(x * 6 + f), static_cast<uint8_t>(y * 8),
                    static_cast<uint8_t>(f * 90 + x)};
        frames[f].At(x, y) = c;
        side_by_side.At(x, 30 * f + y) = c;
      }
    }
  }
  const Palette palette = MedianCutPalette({&frames[0], &frames[1], &frames[2]});
  EXPECT_EQ(palette, MedianCutPalette(side_by_side));
  EXPECT_EQ(MedianCutPalette({&frames[1]}), MedianCutPalette(frames[1]));
}

}  // namespace
}  // namespace pictures
