// Toolkit routines called in a state they were not made for still end, and
// write nothing but the memory they own: each case runs in a child process
// under a time limit, so a hang fails the case in seconds instead of stopping
// the suite, and the child compares the emulated memory before and after the
// calls (memory_guard.h) and reports every byte written outside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/heap.h"
#include "tests/support/files.h"
#include "tests/support/test_pc.h"
#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/misuse/memory_guard.h"
#include "toolkit/draw.h"
#include "toolkit/fli.h"
#include "toolkit/gif.h"
#include "toolkit/image.h"
#include "toolkit/modes.h"
#include "toolkit/mouse.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"

namespace {

using misuse::Video;

constexpr auto kLimit = std::chrono::seconds(10);
constexpr int kExitWroteOutside = 2;

// A PC as a program starts it: the units initialised, the screen in text mode,
// files opened in `dir`.
std::unique_ptr<support::TestPc> StartPc(const std::filesystem::path& dir) {
  return std::make_unique<support::TestPc>(
      support::TestPcOptions{.current_directory = dir, .toolkit = true});
}

// A 320x200 picture whose rows are all written: a few codes, then the end of
// the data, after which each row repeats the one before.
void PutPicture(const char* name) {
  gif_test::GifSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.data = gif_test::Codes({gif_test::kClear, 1, 2, 3, 258, 259, 260, gif_test::kEnd});
  support::WriteBytes(name, gif_test::BuildGif(spec));
}

enum class Outcome { kEnded, kHung, kCrashed, kWroteOutside };

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kEnded:
      return "ended";
    case Outcome::kHung:
      return "hung";
    case Outcome::kCrashed:
      return "crashed";
    case Outcome::kWroteOutside:
      return "wrote outside its memory or kept heap memory";
  }
  return "?";
}

struct Case {
  const char* what;
  std::function<void()> setup;  // brings the PC into the state the calls misuse
  std::function<void()> call;   // the misuse, under the memory guard
  Video video = Video::kActivePage;
};

struct Result {
  Outcome outcome;
  std::string changes;  // the bytes written outside, as the child saw them
};

// Runs the case in a child process; kHung when it has not ended within the limit.
Result RunLimited(const Case& c) {
  int report[2];
  if (pipe(report) != 0) return {Outcome::kCrashed, "no pipe"};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("unchained_misuse_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    std::filesystem::current_path(dir);
    auto pc = StartPc(dir);
    if (c.setup) c.setup();
    // Video memory full of varied bytes, so that clearing or copying the wrong
    // page shows as much as drawing there.
    std::vector<uint8_t>& vram = pc->vga().state_for_test().vram;
    for (size_t i = 0; i < vram.size(); ++i) vram[i] = static_cast<uint8_t>((i * 37) ^ (i >> 9));
    const misuse::MemoryGuard guard(*pc);
    c.call();
    const std::string changes = guard.Changes(c.video);
    if (!changes.empty()) {
      if (write(report[1], changes.data(), changes.size()) < 0) _exit(1);
      _exit(kExitWroteOutside);
    }
    _exit(0);
  }
  close(report[1]);
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      close(report[0]);
      std::filesystem::remove_all(dir);
      return {Outcome::kHung, ""};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::filesystem::remove_all(dir);
  std::string changes;
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) changes.append(buffer, n);
  close(report[0]);
  if (!WIFEXITED(status)) return {Outcome::kCrashed, changes};
  switch (WEXITSTATUS(status)) {
    case 0:
      return {Outcome::kEnded, changes};
    case kExitWroteOutside:
      return {Outcome::kWroteOutside, changes};
    default:
      return {Outcome::kCrashed, changes};
  }
}

// Lines, boxes, pixels, text and a fill far off the page and across its edges.
void DrawOffThePage() {
  const uint16_t x = ScreenState.MaxX;
  const uint16_t y = ScreenState.MaxY;
  DrawLine(0, 0, 65535, 65535);
  DrawLine(65535, 0, 0, 65535);
  DrawLine(x, y, x + 1, y + 1);
  DrawHLine(65000, 100, 65535);
  DrawHLine(0, y + 1, x);
  DrawHLine(x - 3, y, x + 8);
  DrawVLine(100, 65000, 65535);
  DrawVLine(x + 1, 0, y);
  DrawVLine(x, y - 3, y + 8);
  FillBox(300, 190, 65535, 65535);
  FillBox(x - 2, y - 2, x + 2, y + 2);
  PutPixel(65535, 65535, 7);
  PutPixel(x + 1, y, 7);
  PutPixel(x, y + 1, 7);
  DrawString(65535, 65535, "off the page", 15, 1);
  DrawString(x - 12, y - 4, "across the corner", 15, 1);
  DrawChar(65535, 199, 'A', 15, 1);
  DrawChar(x - 3, y - 3, 'B', 15, 1);
  FloodFill(65535, 65535);
  FloodFill(x + 1, y + 1);
}

TEST(Misuse, EveryCallEndsAndWritesOnlyItsOwnMemory) {
  const Case cases[] = {
      {.what = "FloodFill before any graphics mode",
       .setup = nullptr,
       .call = [] { FloodFill(10, 10); },
       .video = Video::kNone},
      {.what = "FloodFill after the return to text mode",
       .setup =
           [] {
             InitUnchained();
             RestoreTextMode();
           },
       .call = [] { FloodFill(100, 50); },
       .video = Video::kNone},
      {.what = "lines, boxes and text off the first page",
       .setup = [] { InitUnchained(); },
       .call = DrawOffThePage,
       .video = Video::kActiveSegment},
      {.what = "lines, boxes and text off the last page",
       .setup =
           [] {
             InitUnchained();
             SetActivePage(ScreenState.LastPage);
           },
       .call = DrawOffThePage,
       .video = Video::kActiveSegment},
      {.what = "lines, boxes and text off a 480-line page",
       .setup =
           [] {
             InitUnchained();
             SetMode(7);
             SetActivePage(ScreenState.LastPage);
           },
       .call = DrawOffThePage,
       .video = Video::kActiveSegment},
      {.what = "lines, boxes and text off the SuperVGA pages",
       .setup =
           [] {
             InitUnchained();
             InitSuperVga(0);
             SetActivePage(ScreenState.LastPage);
           },
       .call = DrawOffThePage,
       .video = Video::kActiveSegment},
      {.what = "FloodFill with the heap all but full",
       .setup =
           [] {
             InitUnchained();
             // Leave a queue of a few entries, so that it fills and wraps many times.
             platform::FarPtr block;
             while (platform::runtime::MaxAvail() > 65000) platform::runtime::GetMem(block, 65000);
             platform::runtime::GetMem(block,
                                       static_cast<uint16_t>(platform::runtime::MaxAvail() - 40));
             ScreenState.DrawColor = 9;
           },
       .call =
           [] {
             ClearPage();
             FloodFill(160, 100);
           },
       .video = Video::kActivePage},
      {.what = "the mouse pointer shown and hidden before InitMouse",
       .setup = [] { InitUnchained(); },
       .call =
           [] {
             ShowPointer();
             HidePointer();
           },
       .video = Video::kActiveSegment},
      {.what = "the mouse pointer shown and hidden in text mode",
       .setup = [] { InitMouse(); },
       .call =
           [] {
             ShowPointer();
             HidePointer();
           },
       .video = Video::kNone},
      {.what = "frames played from animations never opened, not found, closed",
       .setup = [] { InitUnchained(); },
       .call =
           [] {
             FliFile never;
             FliPlayFrame(never, nullptr);
             FliClose(never);
             FliFile missing;
             FliOpen(missing, "NOSUCH.FLI", 4096);
             FliPlayFrame(missing, nullptr);
             RgbPalette palette{};
             FliPlayFrame(missing, &palette);
             FliClose(missing);
             FliPlayFrame(missing, nullptr);
             FliClose(missing);
           },
       .video = Video::kNone},
      {.what = "a picture loaded before any graphics mode",
       .setup = [] { PutPicture("F.GIF"); },
       .call =
           [] {
             RgbPalette palette{};
             LoadGif("F.GIF", 0, palette);
             LoadGif("F.GIF", 65535, palette);
           },
       .video = Video::kNone},
      {.what = "pictures loaded across and past the window's end",
       .setup =
           [] {
             InitUnchained();
             PutPicture("F.GIF");
           },
       .call =
           [] {
             RgbPalette palette{};
             for (uint16_t row : {700, 1540, 1638, 1639, 3277, 65535})
               LoadGif("F.GIF", row, palette);
           },
       .video = Video::kWindow},
      {.what = "image blocks across and beyond the page's edges",
       .setup =
           [] {
             InitUnchained();
             InitImage();
           },
       .call =
           [] {
             platform::FarPtr block;
             platform::runtime::GetMem(block, 4 + 64 * 64);
             GetImage(300, 180, 363, 243, block);
             PutImage(65500, 65500, block);
             PutImageTransparent(300, 190, block);
             PutImageSolid(319, 199, block);
             platform::runtime::FreeMem(block, 4 + 64 * 64);
           },
       .video = Video::kActiveSegment},
      {.what = "mode numbers outside the table, pages past LastPage",
       .setup = [] { InitUnchained(); },
       .call =
           [] {
             SetMode(100);
             SetMode(-5);
             SetMode(9);
             SetActivePage(200);
             ShowPage(200);
             CopyPage(200, 201);
             SetDisplayStart(65535, 200);
             ClearPage();
             SetActivePage(static_cast<uint8_t>(ScreenState.LastPage + 1));
             CopyPage(0, static_cast<uint8_t>(ScreenState.LastPage + 1));
             ClearPage();
           }},
      {.what = "free sizes outside their ranges",
       .setup = [] { InitUnchained(); },
       .call =
           [] {
             SetModeSize(0, 0);
             SetModeSize(65535, 65535);
             SetModeSize(361, 200);
             SetModeSize(320, 561);
           },
       .video = Video::kNone},
      {.what = "SuperVGA free sizes outside their ranges",
       .setup =
           [] {
             InitUnchained();
             InitSuperVga(0);
           },
       .call =
           [] {
             SetModeSize(472, 200);
             SetModeSize(721, 200);
             SetModeSize(640, 401);
             SetModeSize(640, 9);
           },
       .video = Video::kNone},
      {.what = "palette ranges backwards, whole and at the ends",
       .setup = [] { InitUnchained(); },
       .call =
           [] {
             RgbPalette palette{};
             GetPalette(palette, 255, 0);
             GetPalette(palette, 255, 255);
             SetPalette(palette, 200, 10);
             SetPaletteNoWait(palette, 255, 0);
             RotatePalette(palette, 255, 0, 1);
             RotatePalette(palette, 0, 255, 0);
             RotatePalette(palette, 255, 255, 1);
             FadeToPalette(palette, 255, 0, 3);
             FadeToPalette(palette, 0, 255, 0);
           },
       .video = Video::kNone},
      {.what = "the timer stopped before it was started, fades without a mode",
       .setup = nullptr,
       .call =
           [] {
             StopTimer();
             FadeToBlack(0);
             FadeToColor(63, 63, 63, 10);
             StartTimer();
             StartTimer();
             StopTimer();
             StopTimer();
           },
       .video = Video::kNone},
  };
  for (const Case& c : cases) {
    const Result result = RunLimited(c);
    EXPECT_EQ(result.outcome, Outcome::kEnded) << c.what << ": " << Name(result.outcome) << "\n"
                                               << result.changes;
  }
}

}  // namespace
