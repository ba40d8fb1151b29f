// modedemo end to end: the headless program answered and stopped by scripts,
// checked on its console text, exit codes and the labelled screens it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios/font.h"
#include "tests/platform/program/read_png.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion = "Does your VGA board have 512k or more (Y/N)? ";
const std::string kNoVga = "This program requires a register-compatible VGA board !\n";
const std::string kNoSvga = "Sorry, no SVGA support for this board.\n";

constexpr uint32_t kWhite = 0xFFFFFF;  // entry 15 of the BIOS palette
constexpr uint32_t kBlack = 0x000000;  // entry 1 as the program sets it

// The line of text row `row` for a W x H mode: the page count is 4096 div
// (10 H) paragraphs a page, one more with 512 KB.
std::string Label(uint32_t w, uint32_t h, bool has512k, uint32_t row) {
  const uint32_t pages = 4096 / (10 * h) + (has512k ? 1 : 0);
  return "This is mode " + std::to_string(w) + "x" + std::to_string(h) + " with " +
         std::to_string(pages) + " page(s), text line " + std::to_string(row) + ".  ";
}

// Whether the frame is exactly the labelled screen of a W x H mode with each
// pixel line shown `repeat` times: white glyph pixels of the ROM's 8x8 font on
// black, one label every 8 pixel lines, black beyond the labels.
bool ShowsLabels(const Image& frame, uint32_t h, uint32_t repeat, bool has512k,
                 std::string* why = nullptr) {
  const auto& font = platform::bios::RomFonts().font8x8;
  for (uint32_t s = 0; s < frame.height; ++s) {
    const uint32_t y = s / repeat;
    const std::string line = Label(frame.width, h, has512k, y / 8);
    for (uint32_t x = 0; x < frame.width; ++x) {
      bool set = false;
      if (x / 8 < line.size()) {
        const uint8_t bits = font[static_cast<uint8_t>(line[x / 8]) * 8 + y % 8];
        set = (bits >> (7 - x % 8)) & 1;
      }
      if (frame.at(x, s) != (set ? kWhite : kBlack)) {
        if (why) *why = "pixel " + std::to_string(x) + "," + std::to_string(s);
        return false;
      }
    }
  }
  return true;
}

// The heights whose labelled screen the frame is exactly: a frame of G scan
// lines can be H lines shown G / H times for any H that divides G.
std::vector<uint32_t> HeightsShown(const Image& frame, bool has512k) {
  std::vector<uint32_t> found;
  for (uint32_t repeat = 1; repeat <= 40; ++repeat) {
    if (frame.height % repeat != 0) continue;
    const uint32_t h = frame.height / repeat;
    if (h < 10 || h > 400) continue;
    if (ShowsLabels(frame, h, repeat, has512k)) found.push_back(h);
  }
  return found;
}

support::ProcessResult RunModedemo(const fs::path& dir, const std::string& script,
                                   const std::string& adapter = "svga",
                                   const std::string& time = "") {
  std::ofstream(dir / "s.script") << script;
  std::map<std::string, std::string> env = {{"UNCHAINED_SCRIPT", "s.script"},
                                            {"UNCHAINED_CAPTURE_DIR", dir.string()},
                                            {"UNCHAINED_ADAPTER", adapter}};
  if (!time.empty()) env["UNCHAINED_TIME"] = time;
  return support::RunProgramProcess("modedemo", dir, env);
}

// Answers the question, then captures the screen at the top of each of the
// next `passes` passes (the program looks for a key there, after a pass's
// wait), then presses Escape.
std::string PassesScript(const std::string& answer, int passes) {
  std::string script = "wait-key\nkey " + answer + "\nwait-key\ncapture start.png\n";
  for (int i = 1; i <= passes; ++i) {
    script += "wait-key\ncapture pass" + std::to_string(i) + ".png\n";
  }
  return script + "key Escape\n";
}

TEST(Modedemo, EveryPassShowsItsSizePagesAndRowsInTheLabels) {
  struct Case {
    const char* answer;
    bool has512k;
    const char* time;
  } cases[] = {
      {"y", true, ""},
      {"n", false, ""},
      {"Y", true, "13:47:05"},
      {"x", false, "08:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + c.answer + ", time '" + c.time + "'");
    support::TempDir dir("modedemo-labels");
    const support::ProcessResult r =
        RunModedemo(dir.path(), PassesScript(c.answer, 6), "svga", c.time);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kQuestion);
    // Before the first pass: the SuperVGA screen, all in black colour 1.
    const Image start = ReadPng(dir / "start.png");
    EXPECT_EQ(start.width, 640u);
    EXPECT_EQ(start.height, 400u);
    EXPECT_EQ(std::set<uint32_t>(start.rgb.begin(), start.rgb.end()), std::set<uint32_t>{kBlack});
    std::set<std::pair<uint32_t, uint32_t>> sizes;
    for (int i = 1; i <= 6; ++i) {
      SCOPED_TRACE("pass " + std::to_string(i));
      const Image frame = ReadPng(dir / ("pass" + std::to_string(i) + ".png"));
      ASSERT_GT(frame.width, 0u);
      // Widths of 556 to 640 come out as multiples of 8 from 560 on.
      EXPECT_GE(frame.width, 560u);
      EXPECT_LE(frame.width, 640u);
      EXPECT_EQ(frame.width % 8, 0u);
      const std::vector<uint32_t> heights = HeightsShown(frame, c.has512k);
      ASSERT_EQ(heights.size(), 1u) << frame.width << "x" << frame.height << " scan lines";
      sizes.insert({frame.width, heights[0]});
      EXPECT_TRUE(HeightsShown(frame, !c.has512k).empty()) << "the page count tells the answer";
    }
    EXPECT_GE(sizes.size(), 5u) << "a new random size nearly every pass";
  }
}

TEST(Modedemo, DifferentClocksGiveDifferentSizes) {
  std::set<std::pair<uint32_t, uint32_t>> firsts;
  for (const char* time : {"00:00:01", "09:30:00", "17:12:45"}) {
    support::TempDir dir("modedemo-seed");
    const support::ProcessResult r = RunModedemo(dir.path(), PassesScript("n", 1), "svga", time);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const Image frame = ReadPng(dir / "pass1.png");
    firsts.insert({frame.width, frame.height});
  }
  EXPECT_EQ(firsts.size(), 3u);
}

TEST(Modedemo, WithoutAVgaOnlyTheMessageAndExitCode1) {
  for (const char* adapter : {"ega", "vga-code9"}) {
    SCOPED_TRACE(adapter);
    support::TempDir dir("modedemo-novga");
    const support::ProcessResult r = RunModedemo(dir.path(), "", adapter);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, kNoVga);
  }
}

TEST(Modedemo, APlainVgaGetsTheQuestionThenTheApology) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    support::TempDir dir("modedemo-vga");
    const support::ProcessResult r =
        RunModedemo(dir.path(), std::string("wait-key\nkey ") + answer + "\n", "vga");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kQuestion + kNoSvga);
  }
}

TEST(Modedemo, AKeyEndsTheProgramWhereItNextLooks) {
  // The program looks for a key only at the top of a pass. A key typed during
  // a pass lets the pass run on to its end and the next look ends the program;
  // a key typed just as it looks ends it there.
  struct Case {
    const char* key;
    bool during_pass;
  } cases[] = {{"Escape", true}, {"a", true}, {"F1", true}, {"Escape", false}, {"F1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.during_pass ? " during a pass" : " at the top"));
    support::TempDir dir("modedemo-end");
    const std::string wait = c.during_pass ? "sleep 400\ncapture before.png\n" : "";
    const support::ProcessResult r = RunModedemo(
        dir.path(), "wait-key\nkey n\nwait-key\nwait-key\n" + wait + "key " + c.key +
                        "\nsleep 100\ncapture later.png\nsleep 1500\ncapture gone.png\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kQuestion);
    if (!c.during_pass) {
      EXPECT_FALSE(fs::exists(dir / "later.png")) << "the look that found the key ended it";
      continue;
    }
    const Image later = ReadPng(dir / "later.png");
    ASSERT_GT(later.width, 0u) << "the pass goes on after the key";
    EXPECT_EQ(HeightsShown(later, false).size(), 1u);
    EXPECT_EQ(later.rgb, ReadPng(dir / "before.png").rgb) << "the same pass: same size and labels";
    EXPECT_FALSE(fs::exists(dir / "gone.png")) << "the program has ended by then";
  }
}

TEST(Modedemo, TheTourRunsThroughAndShowsLabelledSizes) {
  const std::string tour =
      support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos/modedemo/tour.script");
  ASSERT_FALSE(tour.empty());
  support::TempDir dir("modedemo-tour");
  std::ofstream(dir / "s.script") << tour;
  const support::ProcessResult r = support::RunProgramProcess(
      "modedemo", dir.path(),
      {{"UNCHAINED_SCRIPT", "s.script"}, {"UNCHAINED_CAPTURE_DIR", dir.path().string()}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  int frames = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".png") continue;
    ++frames;
    EXPECT_EQ(HeightsShown(ReadPng(entry.path()), true).size(), 1u) << entry.path();
  }
  EXPECT_GE(frames, 3);
}

}  // namespace
}  // namespace platform::testing
