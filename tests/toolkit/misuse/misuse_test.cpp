// Toolkit routines called in a state they were not made for still end: each
// case runs in a child process under a time limit, so a hang fails the case
// in seconds instead of stopping the suite.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include "platform/runtime/heap.h"
#include "tests/support/test_pc.h"
#include "toolkit/draw.h"
#include "toolkit/image.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(10);

// A PC as a program starts it: the units initialised, the screen in text mode.
std::unique_ptr<support::TestPc> StartPc() {
  return std::make_unique<support::TestPc>(support::TestPcOptions{.toolkit = true});
}

enum class Outcome { kEnded, kHung, kCrashed };

// Runs `call` in a child process; kHung when it has not ended within the limit.
Outcome RunLimited(const std::function<void()>& call) {
  const pid_t child = fork();
  if (child == 0) {
    call();
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return Outcome::kHung;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::kEnded : Outcome::kCrashed;
}

struct Case {
  const char* what;
  std::function<void()> call;
};

TEST(Misuse, EveryCallEnds) {
  const Case cases[] = {
      {.what = "FloodFill before any graphics mode",
       .call =
           [] {
             auto pc = StartPc();
             FloodFill(10, 10);
           }},
      {.what = "FloodFill after the return to text mode",
       .call =
           [] {
             auto pc = StartPc();
             InitUnchained();
             RestoreTextMode();
             FloodFill(100, 50);
           }},
      {.what = "lines, boxes and text far off the page",
       .call =
           [] {
             auto pc = StartPc();
             InitUnchained();
             DrawLine(0, 0, 65535, 65535);
             DrawLine(65535, 0, 0, 65535);
             DrawHLine(65000, 100, 65535);
             DrawVLine(100, 65000, 65535);
             FillBox(300, 190, 65535, 65535);
             PutPixel(65535, 65535, 7);
             DrawString(65535, 65535, "off the page", 15, 1);
             DrawChar(65535, 199, 'A', 15, 1);
             FloodFill(65535, 65535);
           }},
      {.what = "image blocks across and beyond the page's edges",
       .call =
           [] {
             auto pc = StartPc();
             InitUnchained();
             InitImage();
             platform::FarPtr block;
             platform::runtime::GetMem(block, 4 + 64 * 64);
             GetImage(300, 180, 363, 243, block);
             PutImage(65500, 65500, block);
             PutImageTransparent(300, 190, block);
             PutImageSolid(319, 199, block);
             platform::runtime::FreeMem(block, 4 + 64 * 64);
           }},
      {.what = "mode numbers outside the table, pages past LastPage",
       .call =
           [] {
             auto pc = StartPc();
             InitUnchained();
             SetMode(100);
             SetMode(-5);
             SetMode(9);
             SetActivePage(200);
             ShowPage(200);
             CopyPage(200, 201);
             SetDisplayStart(65535, 200);
             ClearPage();
           }},
      {.what = "free sizes outside their ranges",
       .call =
           [] {
             auto pc = StartPc();
             InitUnchained();
             SetModeSize(0, 0);
             SetModeSize(65535, 65535);
             SetModeSize(361, 200);
             SetModeSize(320, 561);
           }},
      {.what = "the timer stopped before it was started, fades without a mode",
       .call =
           [] {
             auto pc = StartPc();
             StopTimer();
             FadeToBlack(0);
             FadeToColor(63, 63, 63, 10);
             StartTimer();
             StartTimer();
             StopTimer();
             StopTimer();
           }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLimited(c.call), Outcome::kEnded) << c.what;
  }
}

}  // namespace
