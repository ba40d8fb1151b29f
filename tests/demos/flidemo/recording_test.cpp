// Recording flidemo headless: the recording shows, at each moment a capture was
// taken, exactly the captured picture, and lasts as long as the recording ran.
// GIFs are decoded by giflib, videos by ffmpeg.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/platform/program/read_png.h"
#include "tests/support/process.h"
#include "tests/support/read_gif.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Image;
using platform::testing::ReadPng;

const fs::path kKavelorn = fs::path(UNCHAINED_BIN_DIR) / ".." / "data" / "KAVELORN.FLI";

// The recording starts once the animation runs; captures at these virtual
// milliseconds after its start, and the stop at kStopMs.
constexpr int kCaptureMs[] = {300, 1000, 1010, 2000};
// Must lie after the last capture, or the final sleep would come out negative. As a multiple of 10
// it is also a whole number of GIF centiseconds.
constexpr int kStopMs = 2500;

// Script sleeps are relative, so each one is the distance from the previous moment, kept in `at`:
// 300, 700, 10 and 990 ms, then 500 ms to the stop. The times in kCaptureMs must therefore ascend.
std::string Script(const std::string& clip) {
  std::string s = "sleep 100\nrecord-start " + clip + "\n";
  int at = 0;
  for (size_t i = 0; i < std::size(kCaptureMs); ++i) {
    s += "sleep " + std::to_string(kCaptureMs[i] - at) + "\ncapture c" + std::to_string(i) +
         ".png\n";
    at = kCaptureMs[i];
  }
  return s + "sleep " + std::to_string(kStopMs - at) + "\nrecord-stop\nkey x\n";
}

struct RecordedRun {
  fs::path dir;
  support::ProcessResult result;
  // Stays 0 when that line is not found, which then fails the frame count comparisons.
  uint64_t frames = 0;  // as the summary line tells
};

// The caller removes the directory at the end of its test; a failed ASSERT returns earlier and
// leaves the files there to look at.
RecordedRun RecordFlidemo(const std::string& name, const std::string& clip) {
  RecordedRun run;
  run.dir = fs::path(::testing::TempDir()) / ("flidemo_rec_" + name + std::to_string(getpid()));
  fs::remove_all(run.dir);
  fs::create_directories(run.dir);
  fs::copy_file(kKavelorn, run.dir / "KAVELORN.FLI");
  std::ofstream(run.dir / "run.script") << Script(clip);
  run.result = support::RunProgramProcess(
      "flidemo", run.dir, {{"UNCHAINED_SCRIPT", "run.script"}, {"UNCHAINED_CAPTURE_DIR", "."}});
  std::smatch m;
  // The match points into run.result.err, so that string has to stay unchanged until m[1] has been
  // read.
  if (std::regex_search(run.result.err, m, std::regex("recorded .*: ([0-9]+) frames"))) {
    run.frames = std::stoull(m[1]);
  }
  return run;
}

TEST(FlidemoRecording, TheGifShowsEachCaptureAtItsMoment) {
  const RecordedRun run = RecordFlidemo("gif", "clip.gif");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const support::DecodedGif gif = support::ReadGif(run.dir / "clip.gif");
  const std::vector<support::GifPicture>& frames = gif.pictures;
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 400);
  EXPECT_EQ(frames.size(), run.frames) << run.result.err;
  // 64 frames of about 72 ms loop in 4.6 s: 2.5 s holds some 35 pictures.
  EXPECT_GE(frames.size(), 30u);
  // The last picture must end at 250 cs, so its delay has to run up to the stop and not just to
  // the last change.
  EXPECT_EQ(frames.back().start_cs + frames.back().delay_cs, kStopMs / 10);
  for (size_t i = 0; i < std::size(kCaptureMs); ++i) {
    SCOPED_TRACE("capture at " + std::to_string(kCaptureMs[i]) + " ms");
    const Image png = ReadPng(run.dir / ("c" + std::to_string(i) + ".png"));
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 400u);
    // GIF times count in centiseconds: the captures at 1000 and 1010 ms become 100 and 101, still
    // two separate moments.
    const int t = kCaptureMs[i] / 10;
    const support::GifPicture* shown = nullptr;
    for (const support::GifPicture& f : frames) {
      // Pictures come in order of start, so the last one to pass this check is the one on display
      // at t.
      if (f.start_cs <= t) shown = &f;
    }
    ASSERT_NE(shown, nullptr);
    // A picture's time excludes its end: at start + delay the next one is already showing.
    EXPECT_GT(shown->start_cs + shown->delay_cs, t);
    EXPECT_TRUE(shown->rgb == png.rgb);
  }
  fs::remove_all(run.dir);
}

TEST(FlidemoRecording, TheVideoHasTheRefreshRateAndTheCapturesNearly) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  const RecordedRun run = RecordFlidemo("mp4", "clip.mp4");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  // Raw video has no headers: frame i starts at byte i * 384000, and the file size gives the
  // number of frames.
  const fs::path raw = run.dir / "clip.rgb";
  const std::string decode = "ffmpeg -v error -nostdin -i '" + (run.dir / "clip.mp4").string() +
                             "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
  ASSERT_EQ(std::system(decode.c_str()), 0);
  constexpr size_t kFrameBytes = 320 * 400 * 3;
  const uintmax_t bytes = fs::file_size(raw);
  ASSERT_EQ(bytes % kFrameBytes, 0u);
  const uint64_t count = bytes / kFrameBytes;
  EXPECT_EQ(count, run.frames);
  // Mode 13h refreshes at 25.175 MHz / (800 x 449 dots), about 70.09 Hz.
  constexpr double kHz = 25'175'000.0 / (800 * 449);
  // 2.5 s at 70.09 Hz is about 175.2 frames, so 175 and 176 both pass.
  EXPECT_NEAR(static_cast<double>(count), kStopMs / 1000.0 * kHz, 1.0);
  std::ifstream in(raw, std::ios::binary);
  std::vector<uint8_t> frame(kFrameBytes);
  for (size_t i = 0; i < std::size(kCaptureMs); ++i) {
    SCOPED_TRACE("capture at " + std::to_string(kCaptureMs[i]) + " ms");
    const Image png = ReadPng(run.dir / ("c" + std::to_string(i) + ".png"));
    ASSERT_EQ(png.rgb.size() * 3, kFrameBytes);
    // The nearest refresh to the capture: 300 ms gives 21.03 and frame 21, 1010 ms gives 70.79 and
    // frame 71.
    const auto index = static_cast<std::streamoff>(kCaptureMs[i] * kHz / 1000.0 + 0.5);
    in.seekg(index * static_cast<std::streamoff>(kFrameBytes));
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(frame.data()), kFrameBytes));
    // H.264 in 4:2:0 is lossy: the mean difference per channel stays small.
    uint64_t difference = 0;
    for (size_t p = 0; p < png.rgb.size(); ++p) {
      for (int c = 0; c < 3; ++c) {
        // The capture holds one 0xRRGGBB value per pixel; shifts of 16, 8 and 0 take red, green
        // and blue in the order of the raw bytes.
        const int want = static_cast<int>(png.rgb[p] >> (16 - 8 * c) & 0xFF);
        difference += static_cast<uint64_t>(std::abs(want - frame[3 * p + static_cast<size_t>(c)]));
      }
    }
    EXPECT_LT(static_cast<double>(difference) / static_cast<double>(kFrameBytes), 6.0);
  }
  fs::remove_all(run.dir);
}

}  // namespace
