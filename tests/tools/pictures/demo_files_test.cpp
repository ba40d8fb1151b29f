// The four pictures the demos load, as the build writes them into data/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "gif_reading.h"
#include "tests/support/files.h"
#include "tools/pictures/art.h"

namespace pictures {
namespace {

// What each demo needs: the line width of its mode, and the rows it has room for (the two-page
// demo loads from row 200 of a 400-row page; the matching demo halves lines 0 to 101 and writes
// its first caption at line 105; the SuperVGA demo has one 640x400 page in 64 KiB).
struct Case {
  const char* file;
  int line_width;
  int min_height;
  int max_height;
};
constexpr Case kCases[] = {
    {.file = "SVGAPAGE.GIF", .line_width = 640, .min_height = 200, .max_height = 200},
    {.file = "FINDDEMO.GIF", .line_width = 320, .min_height = 102, .max_height = 105},
    {.file = "SUPERVGA.GIF", .line_width = 640, .min_height = 400, .max_height = 400},
    {.file = "LOADDEMO.GIF", .line_width = 320, .min_height = 400, .max_height = 400},
};

std::string PathOf(const Case& c) { return std::string(UNCHAINED_DATA_DIR) + "/" + c.file; }

const DemoPicture* Drawing(const Case& c) {
  for (const DemoPicture& picture : DemoPictures()) {
    if (picture.file == c.file) return &picture;
  }
  return nullptr;
}

double Luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

TEST(DemoFiles, TheLoaderAcceptsEach) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = support::ReadBytes(PathOf(c));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(LoaderRefusal(bytes, c.line_width), "");
    // Also refused where it should be: the line of the other kind of mode.
    EXPECT_NE(LoaderRefusal(bytes, c.line_width == 640 ? 320 : 640), "");
  }
}

TEST(DemoFiles, GiflibDecodesThePictureWeDrew) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string error;
    std::optional<DecodedGif> gif = DecodeWithGiflib(PathOf(c), &error);
    ASSERT_TRUE(gif.has_value()) << error;
    EXPECT_EQ(gif->image_count, 1);
    EXPECT_EQ(gif->global_colours, 256);
    EXPECT_FALSE(gif->local_table);
    EXPECT_FALSE(gif->interlaced);  // the loader draws rows in stored order
    EXPECT_EQ(gif->image.width, c.line_width);
    EXPECT_GE(gif->image.height, c.min_height);
    EXPECT_LE(gif->image.height, c.max_height);
    const DemoPicture* drawing = Drawing(c);
    ASSERT_NE(drawing, nullptr);
    // Drawn again from the same seeds, the picture is the same, pixel for pixel.
    IndexedImage again = drawing->draw(drawing->width, drawing->height);
    EXPECT_TRUE(gif->image.pixels == again.pixels);
    EXPECT_TRUE(gif->image.palette == again.palette);
  }
}

TEST(DemoFiles, PillowSeesTheSame) {
  if (!PillowAvailable()) GTEST_SKIP() << "no Pillow under /usr/bin/python3";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::optional<PillowView> view = ReadWithPillow(PathOf(c));
    ASSERT_TRUE(view.has_value());
    std::string error;
    std::optional<DecodedGif> gif = DecodeWithGiflib(PathOf(c), &error);
    ASSERT_TRUE(gif.has_value()) << error;
    EXPECT_EQ(view->width, c.line_width);
    EXPECT_EQ(view->height, gif->image.height);
    EXPECT_EQ(view->mode, "P");
    EXPECT_EQ(view->palette_entries, 256);
    EXPECT_TRUE(view->version == "GIF87a" || view->version == "GIF89a") << view->version;
    uint64_t sum = 0;
    for (uint8_t p : gif->image.pixels) sum += p;
    EXPECT_EQ(view->index_sum, sum);
    ASSERT_EQ(view->palette_bytes.size(), 768u);
    for (int i = 0; i < 256; ++i) {
      const Rgb& entry = gif->image.palette[i];
      ASSERT_EQ(view->palette_bytes[3 * i], entry.r) << "entry " << i;
      ASSERT_EQ(view->palette_bytes[3 * i + 1], entry.g) << "entry " << i;
      ASSERT_EQ(view->palette_bytes[3 * i + 2], entry.b) << "entry " << i;
    }
  }
}

TEST(DemoFiles, EachUsesMostOfItsTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string error;
    std::optional<DecodedGif> gif = DecodeWithGiflib(PathOf(c), &error);
    ASSERT_TRUE(gif.has_value()) << error;
    std::set<uint8_t> used(gif->image.pixels.begin(), gif->image.pixels.end());
    std::set<uint32_t> distinct;
    for (const Rgb& e : gif->image.palette) distinct.insert((e.r << 16) | (e.g << 8) | e.b);
    EXPECT_GE(used.size(), 160u);
    EXPECT_GE(distinct.size(), 200u);
  }
}

// The two-page demo writes its heading in colour 160 on 96 and its page labels in 191 and 128
// on 127, over a chart of all 256 entries: those pairs must stand apart in brightness.
TEST(DemoFiles, PageDemoTextColoursContrast) {
  std::string error;
  std::optional<DecodedGif> gif = DecodeWithGiflib(PathOf(kCases[0]), &error);
  ASSERT_TRUE(gif.has_value()) << error;
  const Palette& p = gif->image.palette;
  struct Pair {
    int fore, back;
  };
  for (Pair pair : {Pair{160, 96}, Pair{191, 127}, Pair{128, 127}}) {
    EXPECT_GE(std::abs(Luma(p[pair.fore]) - Luma(p[pair.back])), 100.0)
        << pair.fore << " on " << pair.back;
  }
}

// The matching demo captions in the entry nearest to white and later keeps only each entry's
// blue: the table needs a near-white entry and a spread of blues.
TEST(DemoFiles, MatchDemoPaletteHasWhiteAndBlues) {
  std::string error;
  std::optional<DecodedGif> gif = DecodeWithGiflib(PathOf(kCases[1]), &error);
  ASSERT_TRUE(gif.has_value()) << error;
  const Palette& p = gif->image.palette;
  double whitest = 0;
  std::set<int> blues;
  for (const Rgb& e : p) {
    whitest = std::max(whitest, std::min({e.r, e.g, e.b}) * 1.0);
    blues.insert(e.b >> 2);
  }
  EXPECT_GE(whitest, 200.0);
  EXPECT_GE(blues.size(), 32u);  // of the 64 blue levels the DAC has
}

}  // namespace
}  // namespace pictures
