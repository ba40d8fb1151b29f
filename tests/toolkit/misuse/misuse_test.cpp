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

#include "tests/support/test_pc.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLimited(c.call), Outcome::kEnded) << c.what;
  }
}

}  // namespace
