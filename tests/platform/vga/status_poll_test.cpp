// InUntil against the loop it stands for: a program spinning on In(3DAh) until
// the retrace bit is what it waits for. The polls it counts instead of making
// must leave the clock, the answer and every event exactly as the loop does,
// also when an event falls due mid-wait or changes the timing under it.
#include <cstdint>
#include <vector>

#include "platform/vga/register_map.h"
#include "vga_fixture.h"

namespace platform::vga {
namespace {

struct PollCase {
  const char* what;
  Nanoseconds start;       // time of the first poll after the mode set
  Nanoseconds tick;        // a periodic event (0: none), as a timer's would be
  bool tick_retimes;       // the event changes the vertical total
  uint8_t want;            // the retrace bit to wait for: set or clear
  int waits;               // how many waits one after another
};

struct PollRun {
  Nanoseconds now = 0;
  std::vector<uint8_t> answers;
  std::vector<Nanoseconds> ticks;
  uint64_t retraces = 0;

  bool operator==(const PollRun&) const = default;
};

class PollMachine : public FreshVga {
 public:
  PollRun Wait(const PollCase& c, bool counted) {
    SetMode(kMode13);
    PollRun run;
    uint8_t total = kMode13.crtc[0x06];
    Tick(c.tick, [&] {
      run.ticks.push_back(machine_.now());
      if (c.tick_retimes) Crtc(0x06, total -= 7);
    });
    machine_.SafePoint(c.start);
    for (int i = 0; i < c.waits; ++i) {
      uint8_t value = 0;
      if (counted) {
        value = InUntil(0x3DA, kStatusRetrace, c.want);
      } else {
        do {
          value = In(0x3DA);
        } while ((value & kStatusRetrace) != c.want);
      }
      run.answers.push_back(value);
      run.now = machine_.now();
    }
    run.retraces = vga().retraces();
    return run;
  }
};

TEST(StatusPoll, CountedPollsEndWhereTheLoopEnds) {
  const PollCase cases[] = {
      {"the next retrace start", 1'000, 0, false, kStatusRetrace, 1},
      {"the next retrace end", 1'000, 0, false, 0, 1},
      {"already in the state waited for", 0, 0, false, 0, 1},
      {"starts and ends of many frames", 12'345, 0, false, kStatusRetrace, 40},
      {"a timer ticking mid-wait", 777, 54'925, false, kStatusRetrace, 20},
      {"a tick every few polls", 3, 2'003, false, kStatusRetrace, 5},
      {"a tick that retimes the frame", 500, 1'000'003, true, kStatusRetrace, 12},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PollRun loop = PollMachine().Wait(c, false);
    const PollRun fast = PollMachine().Wait(c, true);
    EXPECT_EQ(fast.now, loop.now);
    EXPECT_EQ(fast.answers, loop.answers);
    EXPECT_EQ(fast.ticks, loop.ticks);
    EXPECT_EQ(fast.retraces, loop.retraces);
    EXPECT_GT(loop.now, c.start);
  }
}

}  // namespace
}  // namespace platform::vga
