// gif_slideshow_fades end to end: each slide, once faded in, is the picture as
// Pillow decodes it, in its place on the 320x400 screen; on the way in no
// colour is brighter than the picture's; Escape ends the show; without its
// pictures the program says so.
#include <gtest/gtest.h>

#include <string>

#include "tests/demos/gif_demos/demo_run.h"

namespace {

using namespace gif_demos;

constexpr const char* kFirst = "LOADDEMO.GIF";   // 320x400: the whole screen
constexpr const char* kSecond = "FINDDEMO.GIF";  // 320x102: rows 149 to 250

RunOptions WithPictures(const std::string& script) {
  return {script, {}, {{kFirst, kFirst}, {kSecond, kSecond}}, {}};
}

TEST(GifSlideshowFades, EachSlideIsItsPictureAsPillowDecodesIt) {
  DemoRun run;
  RunDemo(run, "gif_slideshow_fades", "slides",
          WithPictures("sleep 500\ncapture fading.png\nwait-key\ncapture one.png\nkey Space\n"
                       "wait-key\ncapture two.png\nkey Escape\n"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");

  const Picture first = GifAsShown(run, kFirst);
  ASSERT_EQ(first.width, 320);
  ASSERT_EQ(first.height, 400);
  const Picture one = Frame(run, "one.png");
  ASSERT_EQ(one.width, 320);
  ASSERT_EQ(one.height, 400);
  Mismatch m = Compare(one, 0, 0, 320, 400, [&](int x, int y) { return first.at(x, y); });
  EXPECT_EQ(m.count, 0) << m.first;

  // Half-way through the fade in: nothing brighter than the picture, most of it darker.
  const Picture fading = Frame(run, "fading.png");
  ASSERT_EQ(fading.height, 400);
  const FadeCounts c = CompareFade(first, fading);
  ASSERT_TRUE(c.same_size);
  EXPECT_EQ(c.brighter, 0);
  EXPECT_LT(c.unchanged, 320 * 400 / 10);

  // The second picture in the middle, on the page cleared to its colour 0.
  const Picture second = GifAsShown(run, kSecond);
  ASSERT_EQ(second.width, 320);
  ASSERT_EQ(second.height, 102);
  const std::vector<Rgb> palette = GifPalette(run, kSecond);
  ASSERT_EQ(palette.size(), 256u);
  const Picture two = Frame(run, "two.png");
  ASSERT_EQ(two.height, 400);
  m = Compare(two, 0, 0, 320, 400, [&](int x, int y) {
    return y >= 149 && y < 149 + 102 ? second.at(x, y - 149) : palette[0];
  });
  EXPECT_EQ(m.count, 0) << m.first;
}

TEST(GifSlideshowFades, WithoutItsPicturesItSaysWhereTheyAre) {
  DemoRun run;
  RunDemo(run, "gif_slideshow_fades", "none", {"", {}, {}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Cannot show the picture; the demos' data files are in build/data.\n");
}

}  // namespace
