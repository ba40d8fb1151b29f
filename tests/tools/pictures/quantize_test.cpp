#include "tools/pictures/quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace pictures {
namespace {

double ChannelError(const RgbImage& original, const IndexedImage& reduced, int x, int y) {
  const Rgb& a = original.At(x, y);
  const Rgb& b = reduced.palette[reduced.At(x, y)];
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Few colours come through exactly, with or without dithering (there is no error to spread).
TEST(Quantize, FewColoursMapExactly) {
  struct Case {
    const char* name;
    int colours;
    bool dither;
  };
  const Case cases[] = {{"five", 5, false},
                        {"five dithered", 5, true},
                        {"256", 256, false},
                        {"256 dithered", 256, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage image(64, 48);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        int k = (x / 3 + y * 7) % c.colours;
        image.At(x, y) = Rgb{static_cast<uint8_t>(k * 37), static_cast<uint8_t>(255 - k),
                             static_cast<uint8_t>(k * 11 + 3)};
      }
    }
    IndexedImage reduced = ReduceColours(image, c.dither);
    ASSERT_EQ(reduced.width, image.width);
    ASSERT_EQ(reduced.height, image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        ASSERT_EQ(reduced.palette[reduced.At(x, y)], image.At(x, y)) << x << "," << y;
      }
    }
  }
}

// Mean difference, over 4x4 blocks and channels, between the block's mean colour before and
// after the reduction.
double BlockError(const RgbImage& original, const IndexedImage& reduced) {
  double total = 0;
  int count = 0;
  for (int by = 0; by + 4 <= original.height; by += 4) {
    for (int bx = 0; bx + 4 <= original.width; bx += 4) {
      double diff[3] = {0, 0, 0};
      for (int y = by; y < by + 4; ++y) {
        for (int x = bx; x < bx + 4; ++x) {
          const Rgb& a = original.At(x, y);
          const Rgb& b = reduced.palette[reduced.At(x, y)];
          diff[0] += a.r - b.r, diff[1] += a.g - b.g, diff[2] += a.b - b.b;
        }
      }
      for (double d : diff) total += std::abs(d) / 16;
      count += 3;
    }
  }
  return total / count;
}

// A smooth gradient of 16384 colours on a plane of the RGB cube. 256 entries tile that plane in
// cells of about 16 by 16 levels, whose mean distance from their centre is about 4 levels in each
// of red and green, 2 in blue: 10 in all. Dithering brings the block means closer still.
TEST(Quantize, GradientKeepsErrorLow) {
  RgbImage image(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      image.At(x, y) = Rgb{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2),
                           static_cast<uint8_t>(255 - x - y / 2)};
    }
  }
  IndexedImage plain = ReduceColours(image, false);
  double total = 0, worst = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      double e = ChannelError(image, plain, x, y);
      total += e;
      worst = std::max(worst, e);
    }
  }
  EXPECT_LT(total / (128 * 128), 12.0);  // summed over the three channels
  EXPECT_LT(worst, 30.0);
  std::set<uint8_t> used(plain.pixels.begin(), plain.pixels.end());
  EXPECT_GE(used.size(), 250u);

  IndexedImage dithered = ReduceColours(image, true);
  double plain_blocks = BlockError(image, plain);
  double dithered_blocks = BlockError(image, dithered);
  EXPECT_LT(dithered_blocks, plain_blocks / 2) << plain_blocks;
}

TEST(Quantize, NearestEntryTakesTheLowestOnATie) {
  Palette palette{};  // all black
  palette[5] = Rgb{200, 0, 0};
  palette[9] = Rgb{200, 0, 0};
  palette[7] = Rgb{0, 0, 250};
  EXPECT_EQ(NearestEntry(palette, 190, 10, 0), 5);
  EXPECT_EQ(NearestEntry(palette, 0, 0, 0), 0);
  EXPECT_EQ(NearestEntry(palette, 10, 0, 200), 7);
  // (100, 0, 0) is 100 from black and from red: the lower index, black at 0, wins.
  EXPECT_EQ(NearestEntry(palette, 100, 0, 0), 0);
}

// Two tight clusters of many colours each: the table keeps both, every pixel near its own.
TEST(Quantize, MedianCutKeepsSmallClusters) {
  RgbImage image(100, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      bool red = x < 97;  // a small patch of 3 columns of blue tones
      image.At(x, y) =
          red ? Rgb{static_cast<uint8_t>(150 + x % 50), static_cast<uint8_t>(y % 40), 0}
              : Rgb{0, static_cast<uint8_t>(y % 8), static_cast<uint8_t>(200 + x - 97)};
    }
  }
  IndexedImage reduced = ReduceColours(image, false);
  for (int y = 0; y < 100; ++y) {
    for (int x = 97; x < 100; ++x)
      ASSERT_LT(ChannelError(image, reduced, x, y), 12.0) << x << "," << y;
  }
}

}  // namespace
}  // namespace pictures

namespace pictures {
namespace {

// Entry 0 is what a demo's cleared screen shows: the table runs from the darkest colour up, both
// for a picture of few colours and for one that is cut down.
TEST(Quantize, TableRunsDarkestFirst) {
  struct Case {
    const char* name;
    int width;
  };
  for (Case c : {Case{"few colours", 4}, Case{"many colours", 256}}) {
    SCOPED_TRACE(c.name);
    RgbImage image(c.width, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Brightest at the top left, so that no reading order happens to give the sorted one.
        image.At(x, y) = Rgb{static_cast<uint8_t>(255 - x), static_cast<uint8_t>(255 - 3 * y),
                             static_cast<uint8_t>((x * 7 + y) & 0xFF)};
      }
    }
    Palette palette = MedianCutPalette(image);
    size_t used = c.width == 4 ? 4 * 64 : 256;
    auto luma = [](const Rgb& e) { return 299 * e.r + 587 * e.g + 114 * e.b; };
    for (size_t i = 1; i < used; ++i) {
      ASSERT_LE(luma(palette[i - 1]), luma(palette[i])) << "entry " << i;
    }
  }
}

}  // namespace
}  // namespace pictures
