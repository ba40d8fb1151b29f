// What the picture demos and flidemo say when their file cannot be shown: one
// line naming the file and the reason, once text mode is back, before any
// closing line, with the exit code unchanged. Each case runs as a process
// (its standard output) and in-process (the text screen afterwards, which
// holds the line only if it was written after the return to text mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demos/flidemo/demo.h"
#include "demos/loaddemo/demo.h"
#include "demos/matchdemo/demo.h"
#include "demos/pagedemo/demo.h"
#include "demos/svgademo/demo.h"
#include "platform/bios/key_codes.h"
#include "platform/bios/keyboard.h"
#include "platform/pc.h"
#include "platform/program.h"
#include "tests/demos/gif_demos/demo_run.h"
#include "tests/support/test_pc.h"
#include "tests/toolkit/gif/gif_builder.h"

namespace {

using namespace gif_demos;
using gif_test::BuildGif;
using gif_test::Codes;
using gif_test::GifSpec;
using Bytes = std::vector<uint8_t>;

// A picture of the given width whose data is one clear code and the end.
Bytes Picture(uint16_t width, void (*change)(GifSpec&) = nullptr) {
  GifSpec s;
  s.width = width;
  s.data = Codes({gif_test::kClear, gif_test::kEnd});
  if (change) change(s);
  return BuildGif(s);
}

// The first bytes of a PNG file: signature and image header of a 320x400 picture.
const Bytes kPng = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0,    0,
                    13,   'I',  'H', 'D', 'R',  0,    0,    1,    0x40, 0,    0,
                    1,    0x90, 8,   3,   0,    0,    0,    0x1B, 0x3D, 0x5E, 0xC2};

struct Demo {
  const char* name;
  platform::Program (*program)();
  const char* file;
  const char* keys;    // typed before the run: pagedemo's answer
  std::string before;  // what the demo writes before graphics
  std::string after;   // the closing line after the reason
};

const std::string kPagedemoQuestion =
    "THIS PROGRAM DEMONSTRATES KAVELORN' 2-PAGE 640x400x256 SVGA MODE\n"
    " A REGISTER-COMPATIBLE VGA-BOARD WITH AT LEAST 512k IS REQUIRED \n"
    "  PRESS Y TO CONTINUE THIS PROGRAM OR ANY OTHER KEY TO CANCEL.  \n";

const Demo kLoaddemo{"loaddemo", loaddemo::Program, "LOADDEMO.GIF", "", "", ""};
const Demo kSvgademo{"svgademo", svgademo::Program, "SUPERVGA.GIF", "", "", ""};
const Demo kMatchdemo{"matchdemo",
                      matchdemo::Program,
                      "FINDDEMO.GIF",
                      "",
                      "",
                      "Picture: a guilloche drawn by the unchained picture tool.\n"};
const Demo kPagedemo{"pagedemo", pagedemo::Program, "SVGAPAGE.GIF", "y", kPagedemoQuestion, ""};
const Demo kFlidemo{
    "flidemo", flidemo::Program, "KAVELORN.FLI", "", "", "Thanx to Zebrund for KAVELORN.FLI\n"};

struct Case {
  const char* name;
  const Demo& demo;
  bool write;  // a file of these bytes, or no file at all
  Bytes bytes;
  std::string reason;
};

// A data file of the build cut to its first `keep` bytes.
Bytes CutDataFile(const std::string& name, size_t keep) {
  Bytes bytes = support::ReadBytes(DataDir() / name);
  bytes.resize(std::min(bytes.size(), keep));
  return bytes;
}

// The first `count` rows of the text screen, each without its trailing blanks.
std::string TextScreen(const support::TestPc& pc, int count) {
  std::string text;
  for (int row = 0; row < count; ++row) {
    std::string line = pc.TextRow(row, 80);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

TEST(DemoReasons, EachReasonIsOneLineAfterTextModeIsBack) {
  const std::string text = "This is a text file and no animation, though long enough for one.";
  const Case cases[] = {
      {"missing", kLoaddemo, false, {}, "no such file"},
      {"png", kLoaddemo, true, kPng, "not a GIF picture"},
      {"wide", kLoaddemo, true, Picture(4000), "4000 pixels wide, the mode's line is 320"},
      {"colours", kLoaddemo, true, Picture(320, [](GifSpec& s) { s.global_bits = 6; }),
       "64 colours, the loader takes 256"},
      {"empty", kLoaddemo, true, {}, "the file is empty"},
      {"damaged", kSvgademo, true,
       Picture(640,
               [](GifSpec& s) {
                 s.data = Codes({gif_test::kClear, 1, 300, gif_test::kEnd});
               }),
       "damaged picture data"},
      {"cut", kMatchdemo, true, CutDataFile("FINDDEMO.GIF", 500), "the file ends early"},
      {"version", kPagedemo, true, Picture(640, [](GifSpec& s) { s.version = "90a"; }),
       "GIF version 90a"},
      {"text", kFlidemo, true, Bytes(text.begin(), text.end()), "not an FLI or FLC animation"},
      {"no-animation", kFlidemo, false, {}, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.demo.name) + " " + c.name);
    const std::string line = std::string(c.demo.file) + ": " + c.reason + "\n";
    RunOptions options;
    if (*c.demo.keys) options.script = std::string("wait-key\nkey ") + c.demo.keys + "\n";
    if (c.write) {
      const Bytes bytes = c.bytes;
      const std::string file = c.demo.file;
      options.prepare = [bytes, file](const fs::path& dir) {
        support::WriteBytes(dir / file, bytes);
      };
    }
    DemoRun run;
    RunDemo(run, c.demo.name, c.name, options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.demo.before + line + c.demo.after);

    // The same run in-process, for the text screen it leaves.
    support::ResetToolkitUnits();
    support::TestPc pc({.mouse = false, .current_directory = run.dir});
    for (const char* k = c.demo.keys; *k; ++k) {
      pc.pc().keyboard().Type(*platform::bios::KeyFromName(std::string(1, *k)));
    }
    EXPECT_EQ(platform::RunOnPc(pc.pc(), c.demo.program()), 0);
    EXPECT_EQ(TextScreen(pc, 3), line + c.demo.after + (c.demo.after.empty() ? "\n\n" : "\n"));
  }
}

}  // namespace
