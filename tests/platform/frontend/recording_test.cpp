// Recording's timing and its GIF, read back by giflib: pictures start at the
// 1/100 s tick nearest their virtual time, equal pictures merge, unseen ones
// drop out unless held, long ones span delay fields, other sizes are scaled.
#include "platform/frontend/recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/read_gif.h"

namespace platform::frontend {
namespace {

namespace fs = std::filesystem;

// One picture filled with a single colour, which lets the test recognise it in the GIF after
// scaling. The default size of 4 by 2 is the one the first picture gives the file.
struct Shown {
  double ms;  // virtual time after the start
  uint32_t colour;
  bool hold = false;
  int w = 4, h = 2;
};

TEST(Recording, PicturesGoInAtTheirTicksWithTheRemainderCarried) {
  // The period of a 70 Hz display in milliseconds, about 14.29.
  constexpr double kRetrace = 1000.0 / 70;
  struct Case {
    const char* what;
    std::vector<Shown> shown;
    double stop_ms;
    std::vector<int> delays;
    std::vector<uint32_t> colours;
  };
  // At 70 Hz the pictures start at 0, 1.43, 2.86 and 4.29 ticks and end at 5.71, which round to 0,
  // 1, 3, 4 and 6: delays 1, 2, 1, 2. Starts at 11 and 13 ms both round to tick 1, so the first of
  // them gets no time unless it is held. 700,000 ms are 70,000 ticks, written as 65535 + 4465.
  const Case cases[] = {
      {"70 Hz: 1.43 ticks a picture",
       {{0, 1}, {kRetrace, 2}, {2 * kRetrace, 1}, {3 * kRetrace, 2}},
       4 * kRetrace,
       {1, 2, 1, 2},
       {1, 2, 1, 2}},
      {"equal pictures are one", {{0, 5}, {10, 5}, {20, 5}, {30, 6}}, 50, {3, 2}, {5, 6}},
      {"a picture between two ticks is never seen", {{0, 1}, {11, 2}, {13, 3}}, 30, {1, 2}, {1, 3}},
      {"a held one is, for a tick", {{0, 1}, {11, 2, true}, {13, 3}}, 30, {1, 1, 1}, {1, 2, 3}},
      {"a held one merged into the one before keeps it on",
       {{0, 1}, {14, 1, true}, {16, 2}},
       30,
       {2, 1},
       {1, 2}},
      {"longer than a delay field holds",
       {{0, 7}, {700'000, 8}},
       701'000,
       {65535, 4465, 100},
       {7, 7, 8}},
      {"a mode of another size is scaled to the first",
       {{0, 1}, {20, 2, false, 2, 1}},
       40,
       {2, 2},
       {1, 2}},
      {"a recording shorter than a tick still shows its picture", {{0, 9}}, 2, {1}, {9}},
  };
  const fs::path path =
      fs::temp_directory_path() / ("recording-" + std::to_string(getpid()) + ".gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Far from zero and not on a tick, so pictures placed by absolute time instead of time since
    // the start would come out wrong.
    constexpr Nanoseconds kStart = 5'000'000'123;  // any moment of the machine's time
    Recording recording(path, kStart, RefreshRate{});
    for (const Shown& s : c.shown) {
      vga::Frame frame;
      frame.width = s.w;
      frame.height = s.h;
      frame.pixels.assign(static_cast<size_t>(s.w * s.h), s.colour);
      ASSERT_TRUE(recording.Show(frame, kStart + static_cast<Nanoseconds>(s.ms * 1e6), s.hold));
    }
    RecordingSummary summary;
    ASSERT_TRUE(recording.Finish(kStart + static_cast<Nanoseconds>(c.stop_ms * 1e6), &summary))
        << recording.error();
    const support::DecodedGif gif = support::ReadGif(path);
    const std::vector<support::GifPicture>& images = gif.pictures;
    // The size stays that of the first picture, even in the case where a later one is 2 by 1.
    EXPECT_EQ(gif.width, 4);
    EXPECT_EQ(gif.height, 2);
    std::vector<int> delays;
    std::vector<uint32_t> colours;
    int total = 0;
    for (const support::GifPicture& image : images) {
      delays.push_back(image.delay_cs);
      colours.push_back(image.rgb.front());
      // Every picture is one colour, scaled or not.
      EXPECT_EQ(image.rgb.front(), image.rgb.back());
      total += image.delay_cs;
    }
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(colours, c.colours);
    EXPECT_EQ(summary.frames, images.size());
    // The duration is what the file plays, in whole ticks of 10,000,000 ns, and not the time
    // passed: the 70 Hz case stops at 57.14 ms and lasts 60.
    EXPECT_EQ(summary.duration, static_cast<Nanoseconds>(total) * 10'000'000);
    EXPECT_EQ(summary.bytes, fs::file_size(path));
  }
  fs::remove(path);
}

TEST(Recording, AFileThatCannotBeMadeSaysSo) {
  Recording recording("/nonexistent-folder/clip.gif", 0, RefreshRate{});
  vga::Frame frame{2, 2, {0, 0, 0, 0}};
  EXPECT_FALSE(recording.Show(frame, 0, false));
  EXPECT_NE(recording.error().find("/nonexistent-folder/clip.gif"), std::string::npos);
  // Finish fails as well after a failed Show, and takes a null summary here.
  EXPECT_FALSE(recording.Finish(1, nullptr));
}

}  // namespace
}  // namespace platform::frontend
