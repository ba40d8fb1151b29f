// pagedemo end to end: the question and its answers, both SuperVGA pages as
// they come up in turn (the heading, the 256-colour chart, the picture as
// Pillow decodes it, each page's label in the ROM font), a missing or unusable
// picture, no SuperVGA mode and no VGA.
#include <gtest/gtest.h>

#include <array>

#include "tests/demos/gif_demos/demo_run.h"

namespace {

using namespace gif_demos;

constexpr const char* kPicture = "SVGAPAGE.GIF";
// Compared with the whole output, so the blanks at the line ends count too.
constexpr const char* kQuestion =
    "THIS PROGRAM DEMONSTRATES KAVELORN' 2-PAGE 640x400x256 SVGA MODE\n"
    " A REGISTER-COMPATIBLE VGA-BOARD WITH AT LEAST 512k IS REQUIRED \n"
    "  PRESS Y TO CONTINUE THIS PROGRAM OR ANY OTHER KEY TO CANCEL.  \n";
// The blanks at both ends are drawn in the heading's background colour: 65 characters of 8 pixels
// cover columns 64 to 583.
constexpr std::string_view kHeading =
    " This is a demo for two-page SuperVGA 640x400x256 graphics mode. ";

// THIS IS PAGE 0 and THIS IS PAGE 1 in the box-drawing characters of code page 437.
constexpr std::array<std::string_view, 3> kLabels[2] = {
    {"\xDA\xC2\xBF\xC2 \xC2\xC2\xDA\xC4\xBF \xC2\xDA\xC4\xBF \xDA\xC4\xBF\xDA\xC4\xBF\xDA\xC4\xBF"
     "\xDA\xC4\xC4 \xDA\xC4\xBF",
     " \xB3 \xC3\xC4\xB4\xB3\xC0\xC4\xBF \xB3\xC0\xC4\xBF \xC3\xC4\xD9\xC3\xC4\xB4\xB3\xC4\xBF"
     "\xC3\xC4\xC4 \xB3 \xB3",
     " \xC1 \xC1 \xC1\xC1\xC0\xC4\xD9 \xC1\xC0\xC4\xD9 \xC1  \xC1 \xC1\xC0\xC4\xD9\xC0\xC4\xC4 "
     "\xC0\xC4\xD9"},
    {"\xDA\xC2\xBF\xC2 \xC2\xC2\xDA\xC4\xBF \xC2\xDA\xC4\xBF \xDA\xC4\xBF\xDA\xC4\xBF\xDA\xC4\xBF"
     "\xDA\xC4\xC4  \xBF ",
     " \xB3 \xC3\xC4\xB4\xB3\xC0\xC4\xBF \xB3\xC0\xC4\xBF \xC3\xC4\xD9\xC3\xC4\xB4\xB3\xC4\xBF"
     "\xC3\xC4\xC4  \xB3 ",
     " \xC1 \xC1 \xC1\xC1\xC0\xC4\xD9 \xC1\xC0\xC4\xD9 \xC1  \xC1 \xC1\xC0\xC4\xD9\xC0\xC4\xC4  "
     "\xC1 "},
};
constexpr int kLabelFore[2] = {191, 128};

// The screen of page `page`, by colour index of the picture's palette, or -1
// where the picture itself shows (rows 200 to 399 outside the label).
struct PageLayout {
  // Both are references, so the picture and the palette must outlive the layout. The palette needs
  // all 256 entries, because the chart reaches index 255.
  const Picture& gif;
  const std::vector<Rgb>& pal;
  int page;

  Rgb operator()(int x, int y) const {
    // The areas are tested from the top down, except that the label comes before the picture: its
    // rows 340 to 363 lie inside the picture's, which would otherwise win.
    if (y < 8) {
      if (x >= 64 && x < 64 + 8 * static_cast<int>(kHeading.size())) {
        return TextPixel(kHeading, 64, 0, x, y, pal[160], pal[96]);
      }
      return pal[0];
    }
    if (y >= 20 && y < 180) {
      // Eight rows of 32 boxes, each 16 pixels square in a 20-pixel cell. At (45, 61) the row is
      // 41 / 20 = 2 and the column 45 / 20 = 2, so the colour is 2 * 32 + 2 = 66; the last four
      // pixels of a cell are the gap.
      const int c = (y - 20) / 20 * 32 + x / 20;
      return (x % 20 < 16 && (y - 20) % 20 < 16) ? pal[c] : pal[0];
    }
    if (y >= 340 && y < 364 && x >= 200 && x < 456) {
      const int row = (y - 340) / 8;
      return TextPixel(kLabels[page][row], 200, 340 + 8 * row, x, y, pal[kLabelFore[page]],
                       pal[127]);
    }
    if (y >= 200) return gif.at(x, y - 200);
    return pal[0];
  }
};

void ExpectPage(const DemoRun& run, const std::string& png, int page, const Picture& gif,
                const std::vector<Rgb>& pal) {
  SCOPED_TRACE(png);
  const Picture frame = Frame(run, png);
  // A failed ASSERT leaves only this function; the calling test goes on to its next page.
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  const PageLayout layout{gif, pal, page};
  // The five bands cover all 400 lines without overlap, and a failure names the part of the screen
  // that is wrong.
  for (const auto& [name, first, lines] :
       {std::tuple{"heading", 0, 20}, std::tuple{"colour chart", 20, 180},
        std::tuple{"picture", 200, 140}, std::tuple{"page label", 340, 24},
        std::tuple{"picture below the label", 364, 36}}) {
    const Mismatch m = Compare(frame, 0, first, 640, lines, layout);
    EXPECT_EQ(m.count, 0) << name << " of page " << page << ":" << m.first;
  }
}

TEST(Pagedemo, TheTourShowsTheQuestionThenPageZeroThenPageOne) {
  const std::string tour = TourScript("pagedemo");
  ASSERT_FALSE(tour.empty());
  DemoRun run;
  RunDemo(
      run, "pagedemo", "tour",
      {.script = tour, .env = {{"UNCHAINED_ADAPTER", "svga"}}, .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kQuestion);
  // The question must also stand on the text screen, beginning in its top left corner; its first
  // line is 64 characters long.
  EXPECT_EQ(support::ReadFile(run.dir / "pagedemo-question.txt").substr(0, 64),
            "THIS PROGRAM DEMONSTRATES KAVELORN' 2-PAGE 640x400x256 SVGA MODE");
  const Picture gif = GifAsShown(run, kPicture);
  const std::vector<Rgb> pal = GifPalette(run, kPicture);
  // PageLayout reads the picture and the palette without range checks of its own, so their sizes
  // have to hold before any page is compared.
  ASSERT_EQ(gif.width, 640);
  ASSERT_EQ(gif.height, 200);
  ASSERT_EQ(pal.size(), 256u);
  ExpectPage(run, "pagedemo-page0.png", 0, gif, pal);
  ExpectPage(run, "pagedemo-page1.png", 1, gif, pal);
}

TEST(Pagedemo, ThePagesKeepAlternatingAtEveryKeyTest) {
  DemoRun run;
  // After Y no key is typed until Escape. Each wait-key is met by the program testing for a key,
  // and the page changes from one test to the next, so four captures show page 0 coming back after
  // page 1.
  RunDemo(run, "pagedemo", "flips",
          {.script = "wait-key\nkey Y\n"
                     "wait-key\ncapture a.png\nwait-key\ncapture b.png\n"
                     "wait-key\ncapture c.png\nwait-key\ncapture d.png\nkey Escape\n",
           .pictures = {{kPicture, kPicture}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture gif = GifAsShown(run, kPicture);
  const std::vector<Rgb> pal = GifPalette(run, kPicture);
  ASSERT_EQ(pal.size(), 256u);
  ExpectPage(run, "a.png", 0, gif, pal);
  ExpectPage(run, "b.png", 1, gif, pal);
  ExpectPage(run, "c.png", 0, gif, pal);
  ExpectPage(run, "d.png", 1, gif, pal);
}

TEST(Pagedemo, OnlyYOrLowerCaseYGoesOn) {
  struct Case {
    const char* adapter;
    const char* key;
    bool goes_on;
  } cases[] = {
      {"svga", "y", true},         {"svga", "Y", true},   {"svga", "n", false},
      {"svga", "Escape", false},   {"svga", "F1", false}, {"svga256", "y", true},
      {"svga256", "Enter", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adapter) + " " + c.key);
    DemoRun run;
    // Going on, the program tests for keys between flips: one frame, then a key ends it.
    // Stopping, it must end at once, before the script's capture.
    RunDemo(
        run, "pagedemo", std::string(c.adapter) + "-" + c.key,
        {.script = "wait-key\nkey " + std::string(c.key) + "\nwait-key\ncapture shown.png\nkey q\n",
         .env = {{"UNCHAINED_ADAPTER", c.adapter}},
         .pictures = {{kPicture, kPicture}}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, kQuestion);
    EXPECT_EQ(fs::exists(run.dir / "shown.png"), c.goes_on);
    // For svga256 too, y must lead to the graphics mode. Only the size of the frame is checked
    // here, not which page it shows.
    if (c.goes_on) {
      const Picture frame = Frame(run, "shown.png");
      EXPECT_EQ(frame.width, 640);
      EXPECT_EQ(frame.height, 400);
    }
  }
}

// In each case the question is still asked and answered; what differs is why no page appears. The
// exit code stays 0, and the reason, where there is one, follows the question in the output.
TEST(Pagedemo, WithoutTheModeOrThePictureTheProgramEndsAfterTheAnswer) {
  struct Case {
    const char* adapter;
    PictureCase picture;
  } cases[] = {
      {.adapter = "vga", .picture = {.name = "no-supervga", .copy_as_picture = kPicture}},
      {.adapter = "svga", .picture = {.name = "missing", .says = "no such file"}},
      {.adapter = "svga",
       .picture = {.name = "not-a-gif",
                   .write = true,
                   .contents = "GIF87",
                   .says = "the file ends early"}},
      {.adapter = "svga",
       .picture = {.name = "narrow",
                   .copy_as_picture = "FINDDEMO.GIF",  // 320 pixels wide
                   .says = "320 pixels wide, the mode's line is 640"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture.name);
    RunOptions options;
    // A program that went on would test for keys and wait for the capture.
    options.script = "wait-key\nkey y\nwait-key\ncapture shown.png\nkey q\n";
    options.env = {{"UNCHAINED_ADAPTER", c.adapter}};
    UsePicture(options, c.picture, kPicture);
    DemoRun run;
    RunDemo(run, "pagedemo", c.picture.name, options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, kQuestion + ReasonLine(c.picture, kPicture));
    // The capture comes after a second wait for a key, so its absence shows that the program ended
    // without testing for one.
    EXPECT_FALSE(fs::exists(run.dir / "shown.png"));
  }
}

TEST(Pagedemo, WithoutAVgaTheMessageAndNoQuestion) {
  for (const char* adapter : {"ega", "vga-code9"}) {
    SCOPED_TRACE(adapter);
    DemoRun run;
    // The script answers nothing, and the output must be the message alone: the board is tested
    // before the question is written.
    RunDemo(run, "pagedemo", adapter,
            {.script = "",
             .env = {{"UNCHAINED_ADAPTER", adapter}},
             .pictures = {{kPicture, kPicture}}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "This program requires a VGA-board !\n");
  }
}

}  // namespace
