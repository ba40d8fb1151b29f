// loaddemo end to end: the picture faded in on the 320x400 screen, one picture
// row on each scan line, as Pillow decodes the file; the fade out through
// white; what a missing or unusable file and a missing VGA do.
#include <gtest/gtest.h>

#include "tests/demos/gif_demos/demo_run.h"

namespace {

using namespace gif_demos;
using namespace std::string_view_literals;

constexpr const char* kPicture = "LOADDEMO.GIF";

TEST(Loaddemo, TheTourFadesThePictureInAsPillowDecodesIt) {
  const std::string tour = TourScript("loaddemo");
  ASSERT_FALSE(tour.empty());
  DemoRun run;
  RunDemo(
      run, "loaddemo", "tour",
      {.script = tour, .env = {{"UNCHAINED_ADAPTER", "vga"}}, .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const Picture gif = GifAsShown(run, kPicture);
  ASSERT_EQ(gif.width, 320);
  ASSERT_EQ(gif.height, 400);

  const Picture loading = Frame(run, "loaddemo-loading.png");
  ASSERT_EQ(loading.width, 320);
  ASSERT_EQ(loading.height, 400);
  const Mismatch black = Compare(loading, 0, 0, 320, 400, [](int, int) { return Rgb{}; });
  EXPECT_EQ(black.count, 0) << "nothing may show while the picture goes in:" << black.first;

  const Picture shown = Frame(run, "loaddemo-picture.png");
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 400);
  const Mismatch m = Compare(shown, 0, 0, 320, 400, [&](int x, int y) { return gif.at(x, y); });
  EXPECT_EQ(m.count, 0) << m.first;

  // Half-way to white: no component below the picture's, and not white yet.
  const Picture whiter = Frame(run, "loaddemo-to-white.png");
  const FadeCounts c = CompareFade(gif, whiter, Rgb{255, 255, 255});
  ASSERT_TRUE(c.same_size);
  EXPECT_EQ(c.darker, 0);
  EXPECT_LT(c.at_end, 320 * 400 / 10);
  EXPECT_LT(c.unchanged, 320 * 400 / 10);
}

TEST(Loaddemo, AKeyDuringTheFadeInWaitsForTheFadeToEnd) {
  // The key comes early in the fade-in; 1.2 s after the start the fade is still
  // on its way up, and the one key read takes the key afterwards.
  DemoRun run;
  RunDemo(
      run, "loaddemo", "early-key",
      {"sleep 200\nkey Space\nsleep 1000\ncapture rising.png\n", {}, {{kPicture, kPicture}}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture gif = GifAsShown(run, kPicture);
  const Picture rising = Frame(run, "rising.png");
  ASSERT_EQ(gif.width, 320);
  ASSERT_EQ(rising.width, 320);
  ASSERT_EQ(rising.height, 400);
  const FadeCounts c = CompareFade(gif, rising);
  ASSERT_TRUE(c.same_size);
  EXPECT_EQ(c.brighter, 0) << "not yet on the way to white";
  EXPECT_LT(c.unchanged, 320 * 400 / 2) << "not yet the whole picture";
}

TEST(Loaddemo, APictureOfFewerRowsLeavesTheRestInColourZero) {
  // FINDDEMO.GIF is 320 wide and 102 rows high.
  DemoRun run;
  RunDemo(run, "loaddemo", "short",
          {.script = "wait-key\ncapture shown.png\nkey Enter\n",
           .pictures = {{"FINDDEMO.GIF", kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture gif = GifAsShown(run, "FINDDEMO.GIF");
  const std::vector<Rgb> pal = GifPalette(run, "FINDDEMO.GIF");
  ASSERT_EQ(gif.height, 102);
  ASSERT_EQ(pal.size(), 256u);
  const Picture shown = Frame(run, "shown.png");
  ASSERT_EQ(shown.height, 400);
  const Mismatch top = Compare(shown, 0, 0, 320, 102, [&](int x, int y) { return gif.at(x, y); });
  EXPECT_EQ(top.count, 0) << top.first;
  const Mismatch rest = Compare(shown, 0, 102, 320, 298, [&](int, int) { return pal[0]; });
  EXPECT_EQ(rest.count, 0) << "entry 0 of the picture's palette:" << rest.first;
}

TEST(Loaddemo, AMissingOrUnusableFileEndsTheRunWithItsReasonWhileTheScreenIsBlack) {
  const PictureCase cases[] = {
      {.name = "missing", .says = "no such file"},
      {.name = "not-a-gif",
       .write = true,
       .contents = "BM6\x0c\0\0\0\0\0\0"sv,
       .says = "not a GIF picture"},
      {.name = "version-90a",
       .write = true,
       .contents = "GIF90a\x40\x01\x90\x01\xf7\0\0"sv,
       .says = "GIF version 90a"},
      {.name = "empty", .write = true, .contents = "", .says = "the file is empty"},
      {.name = "too-wide",
       .copy_as_picture = "SUPERVGA.GIF",
       .says = "640 pixels wide, the mode's line is 320"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    // The run must end before the second capture: no fade-in, no key read.
    options.script = "sleep 30\ncapture black.png\nsleep 1000\ncapture later.png\n";
    UsePicture(options, c, kPicture);
    DemoRun run;
    RunDemo(run, "loaddemo", c.name, options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, ReasonLine(c, kPicture));
    const Picture black = Frame(run, "black.png");
    ASSERT_EQ(black.width, 320) << "graphics while the blackout fade runs";
    ASSERT_EQ(black.height, 400);
    const Mismatch m = Compare(black, 0, 0, 320, 400, [](int, int) { return Rgb{}; });
    EXPECT_EQ(m.count, 0) << m.first;
    EXPECT_FALSE(fs::exists(run.dir / "later.png"));
  }
}

TEST(Loaddemo, WithoutAVgaTheMessageAndNothingElse) {
  for (const char* adapter : {"ega", "vga-code9"}) {
    SCOPED_TRACE(adapter);
    DemoRun run;
    RunDemo(run, "loaddemo", adapter,
            {.script = "",
             .env = {{"UNCHAINED_ADAPTER", adapter}},
             .pictures = {{kPicture, kPicture}}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "This program requires a VGA-board !\n");
  }
}

}  // namespace
