// The window's own text, without a display: where F12's captures go and what
// the notice says, and the text laid out in the ROM font over the picture.
#include "platform/frontend/window_overlay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace platform::frontend {
namespace {

namespace fs = std::filesystem;

TEST(WindowOverlay, CapturesTakeTheFirstFreeNumber) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-overlay-" + std::to_string(getpid()));
  struct Case {
    std::vector<std::string> present;
    const char* next;
  };
  const std::vector<Case> cases = {
      {{}, "demo-0001.png"},
      {{"demo-0001.png"}, "demo-0002.png"},
      {{"demo-0001.png", "demo-0003.png"}, "demo-0002.png"},
      {{"other-0001.png", "demo-0001.txt"}, "demo-0001.png"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& file : c.present) support::WriteFile(dir / file, "x");
    EXPECT_EQ(NextCapturePath(dir, "demo"), dir / c.next);
  }
  // Recordings count on their own extension.
  fs::remove_all(dir);
  fs::create_directories(dir);
  support::WriteFile(dir / "demo-0001.gif", "x");
  EXPECT_EQ(NextCapturePath(dir, "demo", ".gif"), dir / "demo-0002.gif");
  EXPECT_EQ(NextCapturePath(dir, "demo"), dir / "demo-0001.png");
  fs::remove_all(dir);
}

TEST(WindowOverlay, TheNoticeNamesTheFolderAndTheFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/unchained/captures/drawdemo-0001.png", "saved captures/drawdemo-0001.png"},
      {"caps/a-0012.png", "saved caps/a-0012.png"},
      {"./a-0001.png", "saved a-0001.png"},
      {"a-0001.png", "saved a-0001.png"},
  };
  for (const auto& [path, notice] : cases) EXPECT_EQ(CaptureNotice(path), notice) << path;
  EXPECT_EQ(RecordingNotice("/home/u/captures/flidemo-0002.gif"),
            "recording captures/flidemo-0002.gif");
}

TEST(WindowOverlay, TextIsLaidOutInGlyphCellsInsideItsPanel) {
  const OverlayRect picture{100, 50, 960, 720};
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    const OverlayLayout layout = LayOutText({"ab", "", "wide line"}, picture, scale);
    const int cell = 8 * scale;
    // One glyph of margin all round: 9 columns and 3 rows of text.
    EXPECT_EQ(layout.box.x, 100 + cell);
    EXPECT_EQ(layout.box.y, 50 + cell);
    EXPECT_EQ(layout.box.w, 11 * cell);
    EXPECT_EQ(layout.box.h, 5 * cell);
    ASSERT_FALSE(layout.pixels.empty());
    for (const OverlayRect& p : layout.pixels) {
      EXPECT_EQ(p.w, scale);
      EXPECT_EQ(p.h, scale);
      EXPECT_GE(p.x, layout.box.x + cell);
      EXPECT_LT(p.x, layout.box.x + 10 * cell);
      EXPECT_GE(p.y, layout.box.y + cell);
      EXPECT_LT(p.y, layout.box.y + 4 * cell);
      EXPECT_EQ((p.x - layout.box.x) % scale, 0);
      // The empty second line stays dark.
      EXPECT_FALSE(p.y >= layout.box.y + 2 * cell && p.y < layout.box.y + 3 * cell);
    }
  }
  // Blanks light nothing.
  EXPECT_TRUE(LayOutText({"   "}, picture, 2).pixels.empty());
}

TEST(WindowOverlay, ThePictureIsTheLargest4By3ThatFitsCentred) {
  struct Case {
    int w, h;
    OverlayRect picture;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1920, 1080, {240, 0, 1440, 1080}},  // a wide screen: bars left and right
      {800, 800, {0, 100, 800, 600}},      // a tall window: bars above and below
      {321, 240, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    const OverlayRect r = PictureRect(c.w, c.h);
    EXPECT_EQ(r.x, c.picture.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.picture.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.picture.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.picture.h) << c.w << "x" << c.h;
  }
}

// Host pixels across the whole picture become mickeys that the driver, at its
// ratio, turns into the screen's whole span of coordinates.
TEST(WindowOverlay, MickeysMoveThePointerAcrossTheScreenAsTheHostCrossesThePicture) {
  struct Case {
    int picture, span, ratio;
    int64_t mickeys;  // for the whole picture
  };
  const Case cases[] = {
      {960, 640, 8, 640},    // any mode across: 640 coordinates at 8 mickeys per 8
      {720, 200, 16, 400},   // mode 13h or text down: 200 rows at 16 per 8
      {1080, 480, 16, 960},  // mode 12h down, full screen
      {320, 640, 4, 320},    // a program's own ratio (function 0Fh)
  };
  for (const Case& c : cases) {
    const MickeyFraction f = OneToOneMickeys(c.picture, c.span, c.ratio);
    EXPECT_EQ(f.numerator * c.picture % f.denominator, 0);
    EXPECT_EQ(f.numerator * c.picture / f.denominator, c.mickeys);
    EXPECT_EQ(c.mickeys * 8 / c.ratio, c.span);
  }
}

TEST(WindowOverlay, TheHelpNamesEveryKeyTheWindowKeeps) {
  std::string help;
  for (const std::string& line : WindowHelpLines()) help += line + "\n";
  for (const char* key : {"Ctrl+F10", "Alt+Enter", "F12", "Ctrl+F5", "Ctrl+F1"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  // It fits a 320x240 picture in the 8x8 font with its margins: 38 columns, 28 rows.
  EXPECT_LE(WindowHelpLines().size(), 28u);
  for (const std::string& line : WindowHelpLines()) EXPECT_LE(line.size(), 38u) << line;
}

}  // namespace
}  // namespace platform::frontend
