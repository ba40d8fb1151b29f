// matchdemo end to end: every pixel of the first screen (the picture as Pillow
// decodes it, the captions in the ROM font, the two half-size copies worked out
// from the picture's own pixels and palette), then the fade to blues; the
// credit line; a missing or unusable file; a missing VGA.
#include <gtest/gtest.h>

#include "tests/demos/gif_demos/demo_run.h"

namespace {

using namespace gif_demos;
using namespace std::string_view_literals;

constexpr const char* kPicture = "FINDDEMO.GIF";
constexpr const char* kCredit = "Picture: a guilloche drawn by the unchained picture tool.\n";

struct Caption {
  int x, y;
  std::string_view text;
};
constexpr Caption kCaptions[] = {
    {96, 105, "ORIGINAL PICTURE"}, {0, 180, "WITH FINDCOLOR"}, {160, 180, "WITHOUT FINDCOLOR"}};

TEST(Matchdemo, TheTourShowsThePictureItsTwoHalvesAndTheCaptionsThenFadesToBlues) {
  const std::string tour = TourScript("matchdemo");
  ASSERT_FALSE(tour.empty());
  DemoRun run;
  RunDemo(
      run, "matchdemo", "tour",
      {.script = tour, .env = {{"UNCHAINED_ADAPTER", "vga"}}, .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kCredit);
  const Picture gif = GifAsShown(run, kPicture);
  const Picture halves = HalvesAsShown(run, kPicture);
  const std::vector<Rgb> pal = GifPalette(run, kPicture);
  const int white = NearestToWhite(run, kPicture);
  ASSERT_EQ(gif.width, 320);
  ASSERT_EQ(gif.height, 102);
  ASSERT_EQ(halves.height, 51);
  ASSERT_EQ(pal.size(), 256u);
  ASSERT_GE(white, 0);

  // 320x200: each picture row on two scan lines.
  const auto expected = [&](int x, int line) {
    const int y = line / 2;
    if (y < 102) return gif.at(x, y);
    if (y >= 125 && y <= 175) return halves.at(x, y - 125);
    for (const Caption& c : kCaptions) {
      if (y >= c.y && y < c.y + 8 && x >= c.x && x < c.x + 8 * static_cast<int>(c.text.size())) {
        return TextPixel(c.text, c.x, c.y, x, y, pal[white], pal[0]);
      }
    }
    return pal[0];  // the page as InitUnchained cleared it
  };
  const Picture shown = Frame(run, "matchdemo-halves.png");
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 400);
  for (const auto& [name, first, lines] :
       {std::tuple{"picture", 0, 204}, std::tuple{"first caption", 204, 46},
        std::tuple{"halves", 250, 102}, std::tuple{"captions below", 352, 48}}) {
    const Mismatch m = Compare(shown, 0, first, 320, lines, expected);
    EXPECT_EQ(m.count, 0) << name << ":" << m.first;
  }

  // Every colour keeps its blue and loses red and green, on the way and at the end.
  const Picture fading = Frame(run, "matchdemo-fading.png");
  const Picture blues = Frame(run, "matchdemo-blues.png");
  ASSERT_EQ(fading.height, 400);
  ASSERT_EQ(blues.height, 400);
  int off_course = 0, changed = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb a = shown.at(x, y), b = fading.at(x, y);
      off_course += b.b != a.b || b.r > a.r || b.g > a.g;
      changed += !(a == b);
    }
  }
  EXPECT_EQ(off_course, 0);
  EXPECT_GT(changed, 320 * 400 / 2);
  const Mismatch m = Compare(blues, 0, 0, 320, 400, [&](int x, int y) {
    return Rgb{0, 0, shown.at(x, y).b};
  });
  EXPECT_EQ(m.count, 0) << m.first;
}

TEST(Matchdemo, AMissingOrUnusableFileGoesStraightToTheCredit) {
  const PictureCase cases[] = {
      {.name = "missing", .says = "no such file"},
      {.name = "not-a-gif", .write = true, .contents = "BM", .says = "the file ends early"},
      {.name = "too-wide",
       .copy_as_picture = "SVGAPAGE.GIF",
       .says = "640 pixels wide, the mode's line is 320"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    // No key is given: a key read would end the run with another exit code.
    options.script = "sleep 30\ncapture black.png\n";
    UsePicture(options, c, kPicture);
    DemoRun run;
    RunDemo(run, "matchdemo", c.name, options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, ReasonLine(c, kPicture) + kCredit);
    const Picture black = Frame(run, "black.png");
    ASSERT_EQ(black.width, 320);
    ASSERT_EQ(black.height, 400);
    const Mismatch m = Compare(black, 0, 0, 320, 400, [](int, int) { return Rgb{}; });
    EXPECT_EQ(m.count, 0) << m.first;
  }
}

TEST(Matchdemo, WithoutAVgaTheMessageOnly) {
  for (const char* adapter : {"ega", "vga-code9"}) {
    SCOPED_TRACE(adapter);
    DemoRun run;
    RunDemo(run, "matchdemo", adapter,
            {.script = "",
             .env = {{"UNCHAINED_ADAPTER", adapter}},
             .pictures = {{kPicture, kPicture}}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "This program requires a VGA board.\n");
  }
}

}  // namespace
