// flidemo end to end: run headless with scripts in a directory of its own,
// checked on its exit code, its console output and the captured frames, which
// must be frames of the animation as ffmpeg decodes it.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/toolkit/fli/ffmpeg_oracle.h"
#include "tools/flic/encoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kKavelorn = fs::path(UNCHAINED_BIN_DIR) / ".." / "data" / "KAVELORN.FLI";
constexpr const char* kThanks = "Thanx to Zebrund for KAVELORN.FLI\n";

struct DemoRun {
  int exit_code = -1;
  std::string out, err;
  fs::path dir;
};

fs::path FreshDir(const std::string& name) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("flidemo_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

DemoRun RunFlidemo(const fs::path& dir, const std::string& script) {
  DemoRun run;
  run.dir = dir;
  std::ofstream(dir / "run.script") << script;
  support::ProcessResult result = support::RunProgramProcess(
      "flidemo", dir, {{"UNCHAINED_SCRIPT", "run.script"}, {"UNCHAINED_CAPTURE_DIR", "."}});
  run.exit_code = result.exit_code;
  run.out = std::move(result.out);
  run.err = std::move(result.err);
  return run;
}

// A capture as RGB bytes, with its size.
bool ReadPng(const fs::path& path, std::vector<uint8_t>& rgb, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Which of ffmpeg's frames the capture shows (each line doubled by the
// 200-line mode's double scan; DAC values shown as (v << 2) | (v >> 4), the
// same expansion ffmpeg gives 6-bit colour chunks); -1 when none.
int MatchingFrame(const std::vector<uint8_t>& rgb, int w, int h,
                  const std::vector<fli_testing::DecodedFrame>& frames) {
  if (w != 320 || h != 400) return -1;
  for (size_t k = 0; k < frames.size(); ++k) {
    bool same = true;
    for (int y = 0; y < 400 && same; ++y) {
      for (int x = 0; x < 320 && same; ++x) {
        const uint8_t index = frames[k].index[(y / 2) * 320 + x];
        for (int c = 0; c < 3 && same; ++c) {
          same = rgb[(y * 320 + x) * 3 + c] == frames[k].rgb[3 * index + c];
        }
      }
    }
    if (same) return static_cast<int>(k);
  }
  return -1;
}

TEST(Flidemo, PlaysTheAnimationUntilAKeyAndThanks) {
  if (!fli_testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = FreshDir("plays");
  fs::copy_file(kKavelorn, dir / "KAVELORN.FLI");
  // 64 frames of at least 72 ms: the loop takes over 4.6 s; the captures fall
  // into the first pass and the second.
  const DemoRun r = RunFlidemo(dir,
                               "sleep 300\ncapture a.png\nsleep 700\ncapture b.png\n"
                               "sleep 5000\ncapture c.png\nkey x\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kThanks);
  const auto frames = fli_testing::FfmpegFrames(dir / "KAVELORN.FLI", 320, 200);
  ASSERT_EQ(frames.size(), 65u);
  std::vector<int> shown;
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(dir / name, rgb, w, h)) << name;
    shown.push_back(MatchingFrame(rgb, w, h, frames));
    EXPECT_GE(shown.back(), 0) << name << " is a frame of the animation";
  }
  // Speed 71 ms: each frame stays until the count passes 71, 72 ticks of
  // 1000.15 Hz, about 72 ms. Call k shows frame k - 1 up to the ring frame
  // (call 65), then frame k - 65: after 6 s, call 84 shows frame 19 of the
  // second pass.
  EXPECT_NEAR(shown[0], 3, 1);
  EXPECT_NEAR(shown[1], 13, 1);
  EXPECT_NEAR(shown[2], 19, 1);
  fs::remove_all(dir);
}

TEST(Flidemo, SpeedZeroGivesEachFrameOneTick) {
  // 60 frames of one picture; only DAC entry 1 changes: red = 4 x the frame number.
  std::vector<flic::Frame> frames(60);
  for (int i = 0; i < 60; ++i) {
    frames[i].pixels.assign(320 * 200, 1);
    frames[i].palette[3] = static_cast<uint8_t>(4 * i);
  }
  flic::Options o;
  o.speed = 0;
  const fs::path dir = FreshDir("speed0");
  ASSERT_TRUE(flic::WriteFile((dir / "KAVELORN.FLI").string(), flic::Encode(frames, o).bytes));
  // The mode set clears video memory first, which takes some 65 ms.
  const DemoRun r = RunFlidemo(dir, "sleep 200\ncapture a.png\nsleep 10\ncapture b.png\nkey x\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kThanks);
  int shown[2];
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(dir / (k ? "b.png" : "a.png"), rgb, w, h));
    shown[k] = rgb[0] >> 2;  // shown as (v << 2) | (v >> 4), v the frame number
  }
  // A frame lasts until the count passes 0: up to the next tick, so one frame
  // a tick, about ten in 10 ms. The loop runs through 60 calls (frames 1-59,
  // then the ring frame showing frame 0).
  const int advanced = (shown[1] - shown[0] + 60) % 60;
  EXPECT_GE(advanced, 8);
  EXPECT_LE(advanced, 11);
  fs::remove_all(dir);
}

TEST(Flidemo, WithoutAPlayableFileItSaysWhyAndThanksAtOnce) {
  struct Case {
    const char* what;
    const char* contents;  // nullptr: no file
    const char* says;
  } cases[] = {
      {"no file", nullptr, "KAVELORN.FLI: no such file\n"},
      {"not an animation", "GIF89a, not an FLI file at all, but long enough for its header.......",
       "KAVELORN.FLI: not an FLI or FLC animation\n"},
  };
  for (const Case& c : cases) {
    const fs::path dir = FreshDir(c.contents ? "notfli" : "nofile");
    if (c.contents) std::ofstream(dir / "KAVELORN.FLI") << c.contents;
    // No key is ever typed: the program must not wait for one.
    const DemoRun r = RunFlidemo(dir, "");
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, std::string(c.says) + kThanks) << c.what;
    fs::remove_all(dir);
  }
}

TEST(Flidemo, TheTourScriptRuns) {
  const fs::path dir = FreshDir("tour");
  fs::copy_file(kKavelorn, dir / "KAVELORN.FLI");
  const DemoRun r = RunFlidemo(
      dir, support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos/flidemo/tour.script"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kThanks);
  for (const char* name : {"flidemo-1.png", "flidemo-2.png", "flidemo-3.png"}) {
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
