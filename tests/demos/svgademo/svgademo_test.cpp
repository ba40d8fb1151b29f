// svgademo end to end: the 640x400 picture faded in from blue as Pillow
// decodes it, also on a 256 KB board; a missing or unusable file; the message
// where the mode cannot be set.
#include <gtest/gtest.h>

#include "tests/demos/gif_demos/demo_run.h"

namespace {

using namespace gif_demos;
using namespace std::string_view_literals;

constexpr const char* kPicture = "SUPERVGA.GIF";
constexpr Rgb kBlue{0, 0, 255};

TEST(Svgademo, TheTourShowsBlueThenThePictureAsPillowDecodesIt) {
  const std::string tour = TourScript("svgademo");
  ASSERT_FALSE(tour.empty());
  DemoRun run;
  RunDemo(
      run, "svgademo", "tour",
      {.script = tour, .env = {{"UNCHAINED_ADAPTER", "svga"}}, .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const Picture gif = GifAsShown(run, kPicture);
  ASSERT_EQ(gif.width, 640);
  ASSERT_EQ(gif.height, 400);

  const Picture loading = Frame(run, "svgademo-loading.png");
  ASSERT_EQ(loading.width, 640);
  ASSERT_EQ(loading.height, 400);
  const Mismatch blue = Compare(loading, 0, 0, 640, 400, [](int, int) { return kBlue; });
  EXPECT_EQ(blue.count, 0) << blue.first;

  const Picture shown = Frame(run, "svgademo-picture.png");
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 400);
  const Mismatch m = Compare(shown, 0, 0, 640, 400, [&](int x, int y) { return gif.at(x, y); });
  EXPECT_EQ(m.count, 0) << m.first;

  // Half-way to black: no component above the picture's, and not black yet.
  const Picture darker = Frame(run, "svgademo-to-black.png");
  const FadeCounts c = CompareFade(gif, darker, Rgb{});
  ASSERT_TRUE(c.same_size);
  EXPECT_EQ(c.brighter, 0);
  EXPECT_LT(c.at_end, 640 * 400 / 10);
  EXPECT_LT(c.unchanged, 640 * 400 / 10);
}

TEST(Svgademo, OneSuperVgaPageNeedsNoMoreThan256K) {
  // The mode through a plain BIOS mode number would do as well; this board has 256 KB.
  DemoRun run;
  RunDemo(run, "svgademo", "256k",
          {.script = "wait-key\ncapture shown.png\nkey Space\n",
           .env = {{"UNCHAINED_ADAPTER", "svga256"}},
           .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture gif = GifAsShown(run, kPicture);
  const Picture shown = Frame(run, "shown.png");
  ASSERT_EQ(gif.width, 640);
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 400);
  const Mismatch m = Compare(shown, 0, 0, 640, 400, [&](int x, int y) { return gif.at(x, y); });
  EXPECT_EQ(m.count, 0) << m.first;
}

TEST(Svgademo, AMissingOrUnusableFileShowsOnlyBlueAndEndsWithItsReason) {
  const PictureCase cases[] = {
      {.name = "missing", .says = "no such file"},
      {.name = "not-a-gif", .write = true, .contents = "GIF", .says = "the file ends early"},
      {.name = "version-88a",
       .write = true,
       .contents = "GIF88a\x80\x02\x90\x01\xf7\0\0"sv,
       .says = "GIF version 88a"},
      {.name = "narrow",
       .copy_as_picture = "LOADDEMO.GIF",  // 320 pixels wide
       .says = "320 pixels wide, the mode's line is 640"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    // The run must end before the second capture: no fade-in, no key read.
    options.script = "sleep 60\ncapture blue.png\nsleep 500\ncapture later.png\n";
    UsePicture(options, c, kPicture);
    DemoRun run;
    RunDemo(run, "svgademo", c.name, options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, ReasonLine(c, kPicture));
    const Picture blue = Frame(run, "blue.png");
    ASSERT_EQ(blue.width, 640);
    ASSERT_EQ(blue.height, 400);
    const Mismatch m = Compare(blue, 0, 0, 640, 400, [](int, int) { return kBlue; });
    EXPECT_EQ(m.count, 0) << m.first;
    EXPECT_FALSE(fs::exists(run.dir / "later.png"));
  }
}

TEST(Svgademo, WithoutTheSuperVgaModeTheMessageInTextMode) {
  for (const char* adapter : {"vga", "vga-code9", "ega"}) {
    SCOPED_TRACE(adapter);
    DemoRun run;
    RunDemo(run, "svgademo", adapter,
            {.script = "",
             .env = {{"UNCHAINED_ADAPTER", adapter}},
             .pictures = {{kPicture, kPicture}}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Sorry. No SuperVGA support for this board\n");
  }
}

}  // namespace
