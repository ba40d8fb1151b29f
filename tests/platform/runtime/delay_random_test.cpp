#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fake_pc.h"
#include "platform/core/bus.h"
#include "platform/runtime/delay.h"
#include "platform/runtime/random.h"

namespace platform::runtime {
namespace {

TEST(Delay, MovesTheClockByExactlyTheTime) {
  struct Case {
    uint16_t ms;
  } cases[] = {{0}, {1}, {10}, {500}, {65535}};
  for (const Case& c : cases) {
    Machine m;
    Runtime rt(m, RuntimeSettings{});
    const Nanoseconds before = m.now();
    Delay(c.ms);
    EXPECT_EQ(m.now() - before, c.ms * kNsPerMs) << c.ms << " ms";
  }
}

TEST(Delay, TimedEventsFireDuringTheWait) {
  // A source that fires every 0.3 ms and re-arms itself, as a timer chip does.
  Machine m;
  Runtime rt(m, RuntimeSettings{});
  std::vector<Nanoseconds> fired;
  constexpr Nanoseconds kPeriod = 300'000;
  int slot = -1;
  slot = m.scheduler().AddSource([&](Nanoseconds due) {
    fired.push_back(due);
    m.scheduler().Arm(slot, due + kPeriod);
  });
  m.scheduler().Arm(slot, kPeriod);
  Delay(3);
  // Due at 0.3, 0.6, ... 3.0 ms: ten events, the last exactly at the end.
  ASSERT_EQ(fired.size(), 10u);
  EXPECT_EQ(fired.back(), 3 * kNsPerMs);
  EXPECT_EQ(m.now(), 3 * kNsPerMs);
}

TEST(Delay, TimerInterruptsArriveAtTheirTimesDuringTheWait) {
  // IRQ 0 every millisecond; the int 8 handler counts and acknowledges it.
  Machine m;
  Runtime rt(m, RuntimeSettings{});
  std::vector<Nanoseconds> taken;
  m.SetVector(0x08, m.RegisterHandler("tick", [&](Registers&) {
    taken.push_back(m.now());
    Out(0x20, 0x20);  // non-specific end of interrupt
  }));
  int slot = -1;
  slot = m.scheduler().AddSource([&](Nanoseconds due) {
    m.pic().Raise(0);
    m.scheduler().Arm(slot, due + kNsPerMs);
  });
  m.scheduler().Arm(slot, kNsPerMs);
  Delay(55);
  ASSERT_EQ(taken.size(), 55u);
  for (size_t i = 0; i < taken.size(); ++i) {
    // Each tick is taken when it is raised (plus the handler's own port access).
    EXPECT_GE(taken[i], (i + 1) * kNsPerMs) << "tick " << i;
    EXPECT_LT(taken[i], (i + 1) * kNsPerMs + 10'000) << "tick " << i;
  }
}

TEST(Delay, AnEventLaterThanTheWaitDoesNotStretchIt) {
  Machine m;
  Runtime rt(m, RuntimeSettings{});
  int fired = 0;
  const int slot = m.scheduler().AddSource([&](Nanoseconds) { ++fired; });
  m.scheduler().Arm(slot, 50 * kNsPerMs);
  Delay(20);
  EXPECT_EQ(m.now(), 20 * kNsPerMs);
  EXPECT_EQ(fired, 0);
}

TEST(Random, StaysInRange) {
  Machine m;
  Runtime rt(m, RuntimeSettings{});
  for (const uint16_t n : {1, 2, 3, 7, 100, 640, 65535}) {
    uint16_t lowest = 65535, highest = 0;
    for (int i = 0; i < 20000; ++i) {
      const uint16_t r = Random(n);
      ASSERT_LT(r, n) << "n " << n;
      lowest = std::min(lowest, r);
      highest = std::max(highest, r);
    }
    if (n <= 640) {  // small ranges get every value
      EXPECT_EQ(lowest, 0) << "n " << n;
      EXPECT_EQ(highest, n - 1) << "n " << n;
    }
  }
  EXPECT_EQ(Random(0), 0);
}

TEST(Random, SpreadsEvenly) {
  Machine m;
  Runtime rt(m, RuntimeSettings{});
  std::array<int, 10> counts{};
  for (int i = 0; i < 100000; ++i) ++counts[Random(10)];
  for (size_t v = 0; v < counts.size(); ++v) {
    EXPECT_GT(counts[v], 9500) << "value " << v;
    EXPECT_LT(counts[v], 10500) << "value " << v;
  }
}

std::vector<uint16_t> Draw(uint32_t seed) {
  Machine m;
  RuntimeSettings s;
  s.random_seed_time = seed;
  Runtime rt(m, s);
  std::vector<uint16_t> v;
  for (int i = 0; i < 50; ++i) v.push_back(Random(1000));
  return v;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draw(0), Draw(0));
  EXPECT_EQ(Draw(12345), Draw(12345));
  EXPECT_NE(Draw(0), Draw(1));
}

std::vector<uint16_t> DrawAfterRandomize(uint16_t cx, uint16_t dx) {
  Machine m;
  testing::FakePc pc(m);
  pc.time_cx = cx;
  pc.time_dx = dx;
  Runtime rt(m, RuntimeSettings{});
  Randomize();
  std::vector<uint16_t> v;
  for (int i = 0; i < 50; ++i) v.push_back(Random(1000));
  return v;
}

TEST(Random, RandomizeSeedsFromTheTimeOfDay) {
  // The same time of day gives the same numbers; a hundredth of a second later does not.
  EXPECT_EQ(DrawAfterRandomize(0x0C1E, 0x0A05), DrawAfterRandomize(0x0C1E, 0x0A05));
  EXPECT_NE(DrawAfterRandomize(0x0C1E, 0x0A05), DrawAfterRandomize(0x0C1E, 0x0A06));
  EXPECT_NE(DrawAfterRandomize(0x0C1E, 0x0A05), Draw(0));
}

}  // namespace
}  // namespace platform::runtime
