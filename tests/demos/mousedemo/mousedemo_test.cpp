// mousedemo end to end: run headless with mouse scripts, checked on its exit
// code, its console output and the pictures it leaves on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// What one run of the demo left behind, and the owner of its directory. Copying is deleted because
// the destructor removes the directory: with two owners, the first to go would take the captures
// away from the other.
struct DemoRun {
  int exit_code = -1;
  std::string out, err;
  fs::path dir;  // captures land here; removed afterwards unless the test failed

  DemoRun() = default;
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;
  ~DemoRun() {
    // dir is still empty if RunMousedemo was never called. HasFailure speaks for the whole test,
    // so after one failed case in a loop the directories of the later cases stay as well.
    if (!dir.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir);
  }
};

void RunMousedemo(DemoRun& run, const std::string& name, const std::string& script,
                  const std::map<std::string, std::string>& env = {}) {
  // The process id keeps test processes running side by side apart. A directory left by an earlier
  // process with the same id is cleared first, so an old capture cannot pass for a new one.
  run.dir =
      fs::temp_directory_path() / ("unchained-mousedemo-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(run.dir);
  fs::create_directories(run.dir);
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the process starts.
  std::ofstream(run.dir / "run.script") << script;
  std::map<std::string, std::string> all = env;
  // emplace leaves an existing key alone, so a caller's own value in env wins over these two
  // defaults.
  all.emplace("UNCHAINED_SCRIPT", "run.script");
  all.emplace("UNCHAINED_CAPTURE_DIR", ".");
  support::ProcessResult result = support::RunProgramProcess("mousedemo", run.dir, all);
  run.exit_code = result.exit_code;
  run.out = std::move(result.out);
  run.err = std::move(result.err);
}

struct Point {
  int x, y;
};

// Size and the colours at the points of a PNG, read by Pillow: "320 400 0000ff 000000 ...".
std::string PngAt(const fs::path& png, const std::vector<Point>& points) {
  std::string list;
  for (const Point& p : points) list += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  // The Python text sits in double quotes for the shell and therefore uses single quotes only; the
  // path and the points follow as two arguments. split() drops the blank after the last point.
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "im = Image.open(sys.argv[1]).convert('RGB'); "
      "pts = [tuple(map(int, p.split(','))) for p in sys.argv[2].split()]; "
      "print(im.size[0], im.size[1], *('%02x%02x%02x' % im.getpixel(p) for p in pts))\" '" +
      png.string() + "' '" + list + "'";
  // If the command fails, the result stays empty or short and the caller's comparison with the
  // expected string fails.
  std::string result;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, p)) result += buffer;
    pclose(p);
  }
  if (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

// The blank comes before each colour, so the result joins straight on to the size: "320 400" +
// Repeat("0000ff", 2) gives "320 400 0000ff 0000ff".
std::string Repeat(const std::string& colour, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += " " + colour;
  return s;
}

// Pure blue is entry 32 of the default palette (0, 0, 63), white entry 15.
constexpr const char* kBlue = "0000ff";
constexpr const char* kBlack = "000000";
constexpr const char* kWhite = "ffffff";

// Points along the tour's strokes: (40..140, 50), (140, 50..150) and (200, 100..245).
std::vector<Point> FirstStroke() {
  std::vector<Point> p;
  // Eleven points across and ten down, 21 in all. The corner (140, 50) belongs to the first loop;
  // the second starts at 60 so that it is not listed twice.
  for (int x = 40; x <= 140; x += 10) p.push_back({x, 50});
  for (int y = 60; y <= 150; y += 10) p.push_back({140, y});
  return p;
}
std::vector<Point> SecondStroke() {
  std::vector<Point> p;
  // Fifteen points, ending at row 240, above the pointer's tip at row 250.
  for (int y = 100; y <= 240; y += 10) p.push_back({200, y});
  return p;
}

TEST(Mousedemo, TheTourDrawsTwoStrokesAndUndoesTheSecond) {
  const std::string tour =
      support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos" / "mousedemo" / "tour.script");
  ASSERT_FALSE(tour.empty());
  for (const char* adapter : {"svga", "vga"}) {
    SCOPED_TRACE(adapter);
    DemoRun run;
    RunMousedemo(run, std::string("tour-") + adapter, tour, {{"UNCHAINED_ADAPTER", adapter}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const size_t first = FirstStroke().size(), second = SecondStroke().size();
    // The order of the points fixes the order of the expected colours: 21 and 15 on the strokes,
    // then the three single ones.
    std::vector<Point> points = FirstStroke();
    for (const Point& p : SecondStroke()) points.push_back(p);
    // Off the strokes, and the pointer's tip where the second stroke ended.
    points.push_back({90, 100});
    points.push_back({170, 50});
    points.push_back({200, 250});
    EXPECT_EQ(
        PngAt(run.dir / "mousedemo-strokes.png", points),
        "320 400" + Repeat(kBlue, first + second) + " " + kBlack + " " + kBlack + " " + kWhite);
    // The undo turns just the 15 points of the second stroke black. The tip stays white, since the
    // pointer is still there after the undo.
    EXPECT_EQ(PngAt(run.dir / "mousedemo-undone.png", points),
              "320 400" + Repeat(kBlue, first) + Repeat(kBlack, second) + " " + kBlack + " " +
                  kBlack + " " + kWhite);
  }
}

TEST(Mousedemo, AnUndoDuringAStrokeKeepsDrawingFromThePointer) {
  DemoRun run;
  // Mouse movements are relative and add up: 512 units across make 40 columns, and 1280 more make
  // 100, which gives 140. Down the screen, 512 units make 50 rows and 1024 more lead to row 150.
  RunMousedemo(run, "midstroke",
               "wait-key\n"
               "mouse 512 512\nsleep 20\n"  // column 40, row 50
               "press left\nsleep 20\n"
               "mouse 1280 0\nsleep 20\n"  // column 140
               "press right\nsleep 20\n"   // the blank page comes back
               "mouse 0 1024\nsleep 20\n"  // row 150, still drawing
               "release right\nsleep 20\nrelease left\nsleep 20\n"
               "press right\nsleep 20\nrelease right\nsleep 20\n"
               "press right\nsleep 20\nrelease right\nsleep 20\n"
               "capture after.png\n"
               "key Escape\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<Point> points;
  // Ten points across and nine down make the 19 expected colours. The corner (140, 50), where the
  // undo happens, is left out, and so is the pointer's tip at row 150.
  for (int x = 40; x <= 130; x += 10) points.push_back({x, 50});
  for (int y = 60; y <= 140; y += 10) points.push_back({140, y});
  // The second and third undo bring back the picture saved at the press: blank.
  EXPECT_EQ(PngAt(run.dir / "after.png", points), "320 400" + Repeat(kBlack, 19));
  DemoRun again;
  // The same stroke with only the undo in the middle of it. The last movement comes after the left
  // button is released, so it draws nothing and takes the pointer some 39 columns off the stroke.
  RunMousedemo(again, "midstroke-once",
               "wait-key\n"
               "mouse 512 512\nsleep 20\n"
               "press left\nsleep 20\n"
               "mouse 1280 0\nsleep 20\n"
               "press right\nsleep 20\n"
               "mouse 0 1024\nsleep 20\n"
               "release right\nsleep 20\nrelease left\nsleep 20\n"
               "mouse 500 0\nsleep 20\n"
               "capture once.png\n"
               "key Escape\n");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(PngAt(again.dir / "once.png", points),
            "320 400" + Repeat(kBlack, 10) + Repeat(kBlue, 9))
      << "the first part of the stroke is undone, the rest goes on from column 140";
}

TEST(Mousedemo, AnUndoBeforeAnyStrokeAndAPressHeldStillDrawsOneDot) {
  DemoRun run;
  RunMousedemo(run, "dot",
               "wait-key\n"
               "mouse 640 1024\n"  // column 50, row 100
               "sleep 20\n"
               "press right\nsleep 20\nrelease right\nsleep 20\n"
               "capture blank.png\n"
               "press left\nsleep 20\nrelease left\nsleep 20\n"
               "mouse 640 0\n"  // away to column 100
               "sleep 20\n"
               "capture dot.png\n"
               "key a\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The tip of the pointer with its neighbours to the right and below, then a point half-way along
  // the movement, then column 100, where another 640 units bring the tip. A line drawn by the
  // movement would show at (75, 100).
  const std::vector<Point> points = {{50, 100}, {51, 100}, {50, 101}, {75, 100}, {100, 100}};
  EXPECT_EQ(PngAt(run.dir / "blank.png", points), std::string("320 400 ") + kWhite + " " + kBlack +
                                                      " " + kWhite + " " + kBlack + " " + kBlack)
      << "only the pointer";
  EXPECT_EQ(PngAt(run.dir / "dot.png", points), std::string("320 400 ") + kBlue + " " + kBlack +
                                                    " " + kBlack + " " + kBlack + " " + kWhite)
      << "a dot where the button was held, no line to where the pointer went";
}

TEST(Mousedemo, MessagesWithoutAMouseOrAVga) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* out;
  } cases[] = {
      {"nomouse", {{"UNCHAINED_MOUSE", "none"}}, "Mouse not present !!!\n"},
      {"ega", {{"UNCHAINED_ADAPTER", "ega"}}, "This program raquires a VGA card !!!\n"},
      {"code9", {{"UNCHAINED_ADAPTER", "vga-code9"}}, "This program raquires a VGA card !!!\n"},
      {"both",
       {{"UNCHAINED_MOUSE", "none"}, {"UNCHAINED_ADAPTER", "ega"}},
       "Mouse not present !!!\n"},
  };
  // The script is empty, so each case has to end without a key. The case with both faults shows
  // that the mouse is tested first: its output holds that message alone.
  for (const Case& c : cases) {
    DemoRun run;
    RunMousedemo(run, c.name, "", c.env);
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
  }
}

}  // namespace
