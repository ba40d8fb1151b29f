// cycledemo end to end: the headless program sampled by captures through its
// walk over the modes, checked on its console text, exit codes and the edges
// of the line fan, whose colour indices follow from the line end points.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/program/read_png.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion = "Do you have a VGA-board with at least 512k memory (Y/N) ? ";
const std::string kNoVga = "This program requires a VGA-board !\n";

// Entries 0-15 of the BIOS's 256-colour palette are the sixteen EGA colours:
// 6-bit levels 00h, 15h, 2Ah, 3Fh, which the scan-out widens to 00, 55, AA, FF.
constexpr uint32_t kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The modes in the order the program shows them: size, and how many scan
// lines each pixel line takes on the 350- to 560-line displays.
struct Mode {
  uint32_t width, height, repeat;
};
constexpr Mode kModes[10] = {{320, 100, 4}, {320, 175, 2}, {320, 200, 2}, {320, 240, 2},
                             {320, 272, 2}, {320, 350, 1}, {320, 400, 1}, {320, 480, 1},
                             {320, 560, 1}, {640, 400, 1}};
constexpr int kSuperVga = 9;

// Position i of n scaled to 0..256 and rounded, halves up (all values are
// positive), then taken mod 256 as a colour byte.
uint32_t Graded(uint32_t i, uint32_t n) { return ((2 * 256 * i + n) / (2 * n)) & 0xFF; }

struct Point {
  uint32_t x, y, index;
};

// Pixels of the fan whose colour index is certain from the line ends alone.
// The first fan runs from (0, i) to (MaxX, MaxY - i) in colour 255 -
// graded(i); the second, drawn over it, from (j, 0) to (MaxX - j, MaxY) in
// graded(j). A line with |dx| >= |dy| has one pixel per column, a steeper one
// one per row, and no run of pixels in one column or row is longer than
// ceil(long side / short side) + 1. So the top row shows the second fan's
// starts except where a later flat line running left reaches over them, and
// the left column the first fan's starts except near the corners and where a
// later steep line running up reaches over them.
std::vector<Point> KnownPixels(const Mode& m) {
  const uint32_t max_x = m.width - 1, max_y = m.height - 1;
  const auto ceil_div = [](uint32_t a, uint32_t b) { return (a + b - 1) / b; };
  std::vector<Point> points;
  const uint32_t top_end =
      max_y >= max_x ? max_x : (max_x + max_y) / 2 - ceil_div(max_x, max_y) - 2;
  for (uint32_t x = 0; x <= top_end; ++x) points.push_back({x, 0, Graded(x, m.width)});
  const uint32_t left_begin = max_y <= max_x ? 1 : ceil_div(max_y, max_x) + 1;
  const uint32_t left_end =
      max_y <= max_x ? max_y - 1 : (max_x + max_y) / 2 - ceil_div(max_y, max_x) - 2;
  for (uint32_t y = left_begin; y <= left_end; ++y) {
    points.push_back({0, y, (255 - Graded(y, m.height)) & 0xFF});
  }
  if (max_y <= max_x) {
    // Every first-fan line is flat: one pixel in the right column, its end.
    for (uint32_t y = 1; y < max_y; ++y) {
      points.push_back({max_x, y, (255 - Graded(max_y - y, m.height)) & 0xFF});
    }
  } else {
    // Every second-fan line is steep: one pixel in the bottom row, its end.
    for (uint32_t x = 0; x <= max_x; ++x) points.push_back({x, max_y, Graded(max_x - x, m.width)});
  }
  return points;
}

// Whether the frame shows the fan of mode m with the display start `shift`
// lines into the page (the next page, a copy, below it) and the palette
// rotated `rotation` places: index c shows BIOS entry (c + rotation) mod 256.
// Every index must show one colour throughout, the EGA entries theirs.
bool ShowsFan(const Image& frame, const Mode& m, uint32_t shift, uint32_t rotation) {
  if (frame.width != m.width || frame.height != m.height * m.repeat) return false;
  const std::vector<Point> points = KnownPixels(m);
  auto row_of = [&](const Point& p) { return (p.y + m.height - shift) % m.height * m.repeat; };
  // The EGA entries first: most wrong readings fail there at once.
  int anchors = 0;
  for (const Point& p : points) {
    const uint32_t entry = (p.index + rotation) & 0xFF;
    if (entry >= 16) continue;
    if (frame.at(p.x, row_of(p)) != kEga[entry]) return false;
    ++anchors;
  }
  constexpr uint32_t kNone = 0xFFFFFFFF;
  std::vector<uint32_t> colour_of(256, kNone);
  for (const Point& p : points) {
    for (uint32_t s = 0; s < m.repeat; ++s) {
      const uint32_t c = frame.at(p.x, row_of(p) + s);
      if (colour_of[p.index] == kNone) colour_of[p.index] = c;
      if (colour_of[p.index] != c) return false;
    }
  }
  return anchors >= 8;
}

struct Seen {
  int mode = -1;       // index into kModes; -1 when the frame is no fan at all
  uint32_t shift = 0;  // display start lines into the page, while scrolling
  uint32_t rotation = 0;
  int matches = 0;  // how many readings fit: exactly one for a clear frame
  std::string all;  // every reading that fits, for messages
};

// Reads a frame: the mode, the palette rotation with the page start shown, or,
// with the BIOS palette in place (scrolling happens between cycles), the shift.
Seen Read(const Image& frame) {
  Seen seen;
  for (int mode = 0; mode < 10; ++mode) {
    const Mode& m = kModes[mode];
    if (frame.width != m.width || frame.height != m.height * m.repeat) continue;
    for (uint32_t rotation = 0; rotation < 256; ++rotation) {
      if (ShowsFan(frame, m, 0, rotation)) {
        seen = {mode, 0, rotation, seen.matches + 1, seen.all};
        seen.all += " mode " + std::to_string(mode) + " rotation " + std::to_string(rotation);
      }
    }
    for (uint32_t shift = 1; shift < m.height; ++shift) {
      if (ShowsFan(frame, m, shift, 0)) {
        seen = {mode, shift, 0, seen.matches + 1, seen.all};
        seen.all += " mode " + std::to_string(mode) + " shift " + std::to_string(shift);
      }
    }
  }
  return seen;
}

// One run in its own directory. A capture named `stop.png` meets a directory of
// that name, cannot be written and so ends the run there (exit code 124).
struct DemoRun {
  support::TempDir dir;
  support::ProcessResult result;
  DemoRun(const std::string& name, const std::string& script, const std::string& adapter = "svga")
      : dir("cycledemo-" + name) {
    fs::create_directory(dir / "stop.png");
    std::ofstream(dir / "s.script") << script;
    result = support::RunProgramProcess("cycledemo", dir.path(),
                                        {{"UNCHAINED_SCRIPT", "s.script"},
                                         {"UNCHAINED_CAPTURE_DIR", dir.path().string()},
                                         {"UNCHAINED_ADAPTER", adapter}});
  }
  Image Frame(const std::string& file) const { return ReadPng(dir / file); }
};
constexpr int kStopped = 124;

// The walk through every mode takes the program about 19 s of virtual time,
// most of it polling for the vertical retrace, and the first mode alone over
// 5 s; under the sanitizers that is a minute or two a run. There the run of
// the tour script by the tour's own test stands for the long runs.
bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}
#define SKIP_LONG_RUN_WHEN_SANITIZED() \
  if (SanitizedBuild()) GTEST_SKIP() << "too slow under the sanitizers"

std::string FrameName(size_t n) {
  const std::string digits = std::to_string(n);
  return std::string("f") + std::string(4 - digits.size(), '0') + digits + ".png";
}

// Answers, then captures every `step_ms` from `from_ms` to `to_ms` after the
// answer as f0000.png, f0001.png ...; the names in order.
std::string SampleScript(const std::string& answer, std::vector<std::string>& names,
                         uint32_t from_ms, uint32_t to_ms, uint32_t step_ms) {
  std::string script = "wait-key\nkey " + answer + "\nsleep " + std::to_string(from_ms) + "\n";
  for (uint32_t t = from_ms; t <= to_ms; t += step_ms) {
    const std::string name = FrameName(names.size());
    names.push_back(name);
    script += "capture " + name + "\nsleep " + std::to_string(step_ms) + "\n";
  }
  return script;
}

// The lines of a mode the display start steps through: (H x L) div 15 for L = 1 to 14.
bool IsScrollStep(uint32_t shift, uint32_t height) {
  for (uint32_t l = 1; l <= 14; ++l) {
    if (shift == height * l / 15) return true;
  }
  return false;
}

// The frames read in order: per mode, how many times the display rolled down
// to a next page (runs of shifted frames), and the order the modes came in.
struct Walk {
  std::vector<int> modes;             // each mode once, in the order first seen
  std::map<int, int> scrolls;         // mode -> runs of shifted frames
  std::map<int, int> frames;          // mode -> frames seen
  std::vector<std::string> problems;  // frames that read wrongly
  int drawing = 0;                    // frames of a new mode with its fan still being drawn
};

Walk ReadWalk(const DemoRun& run, const std::vector<std::string>& names) {
  Walk walk;
  bool shifted_before = false;
  uint32_t last_shift = 0;
  std::vector<std::string> unread;  // no reading yet: a fan being drawn, or wrong
  auto settle = [&](bool drawn) {
    if (drawn) {
      walk.drawing += static_cast<int>(unread.size());
    } else {
      walk.problems.insert(walk.problems.end(), unread.begin(), unread.end());
    }
    unread.clear();
  };
  for (const std::string& name : names) {
    const Image frame = run.Frame(name);
    if (frame.width == 0) break;                             // the program had ended
    if (frame.width != 320 && frame.width != 640) continue;  // text mode at the end
    const Seen seen = Read(frame);
    const std::string what = name + " " + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + ": " + std::to_string(seen.matches) +
                             " readings:" + seen.all;
    if (seen.matches == 0) {
      unread.push_back(what);
      continue;
    }
    if (seen.matches != 1) {
      walk.problems.push_back(what);
      continue;
    }
    // Frames without a reading are fine only just before a new mode's first
    // reading, while its fan is still being drawn.
    settle(walk.frames.count(seen.mode) == 0 && !unread.empty() && unread.size() < 10);
    if (walk.modes.empty() || walk.modes.back() != seen.mode) {
      walk.modes.push_back(seen.mode);
      shifted_before = false;
    }
    ++walk.frames[seen.mode];
    const bool shifted = seen.shift != 0;
    if (shifted) {
      if (!IsScrollStep(seen.shift, kModes[seen.mode].height)) {
        walk.problems.push_back(name + ": shift " + std::to_string(seen.shift));
      }
      if (shifted_before && seen.shift <= last_shift) {
        walk.problems.push_back(name + ": the display rolled back up");
      }
      if (!shifted_before) ++walk.scrolls[seen.mode];
      last_shift = seen.shift;
    }
    shifted_before = shifted;
  }
  settle(false);
  return walk;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(Cycledemo, WithoutAVgaOnlyTheMessage) {
  for (const char* adapter : {"ega", "vga-code9"}) {
    SCOPED_TRACE(adapter);
    const DemoRun run(std::string("novga-") + adapter, "", adapter);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, kNoVga);
  }
}

TEST(Cycledemo, TheQuestionTakesAnyKeyAndTheFanFollowsInTheFirstMode) {
  for (const char* key : {"y", "Y", "n", "N", "x", "Enter"}) {
    SCOPED_TRACE(key);
    const DemoRun run(std::string("answer-") + key,
                      std::string("wait-key\ncapture-text question.txt\nkey ") + key +
                          "\nsleep 300\ncapture first.png\ncapture stop.png\n");
    EXPECT_EQ(run.result.exit_code, kStopped) << run.result.err;
    EXPECT_EQ(run.result.out, kQuestion);
    // The text screen's first line, its trailing blank left out.
    EXPECT_EQ(support::ReadFile(run.dir / "question.txt").substr(0, kQuestion.size()),
              kQuestion.substr(0, kQuestion.size() - 1) + "\n");
    const Seen seen = Read(run.Frame("first.png"));
    EXPECT_EQ(seen.matches, 1);
    EXPECT_EQ(seen.mode, 0) << "320x100, each line shown four times";
  }
}

TEST(Cycledemo, TheFirstModeShowsItsEightPagesRollingDownSevenTimes) {
  SKIP_LONG_RUN_WHEN_SANITIZED();
  std::vector<std::string> names;
  const DemoRun run("mode0", SampleScript("n", names, 100, 5700, 50) + "capture stop.png\n");
  EXPECT_EQ(run.result.exit_code, kStopped) << run.result.err;
  const Walk walk = ReadWalk(run, names);
  EXPECT_EQ(Joined(walk.problems), "");
  ASSERT_GE(walk.modes.size(), 2u);
  EXPECT_EQ(walk.modes[0], 0);
  EXPECT_EQ(walk.modes[1], 1) << "then 320x175";
  EXPECT_EQ(walk.scrolls.count(0) ? walk.scrolls.at(0) : 0, 7);
}

// The whole walk: 320-pixel modes 0 to 8 and then, where the BIOS has one,
// the SuperVGA mode. Sparse captures first, then dense ones from shortly
// before the last 320-pixel mode on, so that the SuperVGA mode's one roll
// down (with 512 KB) is seen.
struct WholeRun {
  std::vector<std::string> names;
  DemoRun run;
  Walk walk;
  WholeRun(const std::string& name, const std::string& answer, const std::string& adapter)
      : run(name, Script(answer, names), adapter), walk(ReadWalk(run, names)) {}
  static std::string Script(const std::string& answer, std::vector<std::string>& names) {
    std::string script = SampleScript(answer, names, 200, 17600, 200);
    for (uint32_t t = 17650; t <= 21000; t += 50) {
      const std::string n = FrameName(names.size());
      names.push_back(n);
      script += "capture " + n + "\nsleep 50\n";
    }
    return script;
  }
};

TEST(Cycledemo, WithHalfAMegabyteTheSuperVgaModeRollsDownToItsSecondPage) {
  SKIP_LONG_RUN_WHEN_SANITIZED();
  const WholeRun whole("svga-y", "y", "svga");
  EXPECT_EQ(whole.run.result.exit_code, 0) << whole.run.result.err;
  EXPECT_EQ(whole.run.result.out, kQuestion);
  EXPECT_EQ(Joined(whole.walk.problems), "");
  EXPECT_EQ(whole.walk.modes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, kSuperVga}));
  // The sparse captures catch only some rolls of the 320-pixel modes; the
  // dense ones see every frame or two of the SuperVGA mode's.
  EXPECT_EQ(whole.walk.scrolls.count(kSuperVga) ? whole.walk.scrolls.at(kSuperVga) : 0, 1);
  EXPECT_EQ(whole.walk.scrolls.count(7), 0u) << "one page: no roll";
  EXPECT_EQ(whole.walk.scrolls.count(8), 0u) << "one page: no roll";
  EXPECT_FALSE(fs::exists(whole.run.dir / whole.names.back())) << "the program ended by itself";
}

TEST(Cycledemo, WithoutHalfAMegabyteTheSuperVgaModeHasOnePage) {
  SKIP_LONG_RUN_WHEN_SANITIZED();
  const WholeRun whole("svga-n", "n", "svga");
  EXPECT_EQ(whole.run.result.exit_code, 0) << whole.run.result.err;
  EXPECT_EQ(whole.run.result.out, kQuestion);
  EXPECT_EQ(Joined(whole.walk.problems), "");
  EXPECT_EQ(whole.walk.modes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, kSuperVga}));
  EXPECT_GE(whole.walk.frames.count(kSuperVga) ? whole.walk.frames.at(kSuperVga) : 0, 3);
  EXPECT_EQ(whole.walk.scrolls.count(kSuperVga), 0u);
}

TEST(Cycledemo, APlainVgaEndsAfterTheLast320PixelMode) {
  SKIP_LONG_RUN_WHEN_SANITIZED();
  const WholeRun whole("vga", "y", "vga");
  EXPECT_EQ(whole.run.result.exit_code, 0) << whole.run.result.err;
  EXPECT_EQ(whole.run.result.out, kQuestion);
  EXPECT_EQ(Joined(whole.walk.problems), "");
  EXPECT_EQ(whole.walk.modes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(fs::exists(whole.run.dir / whole.names.back())) << "the program ended by itself";
}

TEST(Cycledemo, TheTourRunsThroughAndShowsTheFans) {
  SKIP_LONG_RUN_WHEN_SANITIZED();
  const std::string tour =
      support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos/cycledemo/tour.script");
  ASSERT_FALSE(tour.empty());
  const DemoRun run("tour", tour);
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  struct Case {
    const char* file;
    int mode;
    bool rolling;
  } cases[] = {{"mode0.png", 0, false},
               {"mode0-rolling.png", 0, true},
               {"mode3.png", 3, false},
               {"mode8.png", 8, false},
               {"supervga.png", kSuperVga, false},
               {"supervga-rolling.png", kSuperVga, true}};
  for (const Case& c : cases) {
    const Seen seen = Read(run.Frame(c.file));
    EXPECT_EQ(seen.matches, 1) << c.file;
    EXPECT_EQ(seen.mode, c.mode) << c.file;
    EXPECT_EQ(seen.shift != 0, c.rolling) << c.file << " shift " << seen.shift;
  }
}

}  // namespace
}  // namespace platform::testing
