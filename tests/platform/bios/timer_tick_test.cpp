#include "platform/bios/timer_tick.h"

#include <gtest/gtest.h>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pit.h"

namespace platform::bios {
namespace {

uint32_t Ticks(Machine& m) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | m.memory().Peek(0x46C + i);
  return v;
}

void RunFor(Machine& m, Nanoseconds span) {
  const Nanoseconds end = m.now() + span;
  while (m.now() < end) {
    if (m.scheduler().next_due() > end) {
      m.SafePoint(end - m.now());
    } else {
      m.Hlt();
    }
  }
}

TEST(TimerTick, StartsAtTheTicksOfTheBootTime) {
  struct Case {
    TimeOfDay boot;
    uint32_t ticks;  // the day's share of 1800B0h ticks, rounded down
  };
  const Case cases[] = {
      {{1993, 6, 15, 0, 0, 0, 0}, 0},
      {{1993, 6, 15, 12, 0, 0, 0}, 0xC0058},  // half of 1800B0h
      {{1993, 6, 15, 0, 0, 1, 0}, 18},        // 1573040 / 86400 = 18.2
      {{1993, 6, 15, 23, 59, 59, 99}, 0x1800AF},
  };
  for (const Case& c : cases) {
    Machine m;
    TimerTick tick(m, c.boot);
    EXPECT_EQ(Ticks(m), c.ticks) << c.boot.hour << ":" << c.boot.minute << ":" << c.boot.second;
  }
}

TEST(TimerTick, CountsEveryTimerInterruptAndCallsTheUserHook) {
  Machine m;
  Pit pit(m);
  TimerTick tick(m, TimeOfDay{1993, 6, 15, 12, 0, 0, 0});
  int hooks = 0;
  m.SetVector(0x1C, m.RegisterHandler("user tick", [&](Registers&) { ++hooks; }));
  RunFor(m, 10 * kNsPerSecond);
  // 10 s at 1193182 / 65536 Hz: 182 ticks. The BIOS acknowledges each, or the
  // second would never come.
  EXPECT_EQ(Ticks(m), 0xC0058u + 182);
  EXPECT_EQ(hooks, 182);
  EXPECT_EQ(m.memory().Peek(0x470), 0);
}

TEST(TimerTick, RollsOverAtMidnightAndSetsTheFlag) {
  Machine m;
  Pit pit(m);
  TimerTick tick(m, TimeOfDay{1993, 6, 15, 23, 59, 59, 0});
  // One tick before the day's 1800B0h.
  WriteMem16(FarPtr{0x40, 0x6C}, 0x00AF);
  WriteMem16(FarPtr{0x40, 0x6E}, 0x0018);
  RunFor(m, 60 * kNsPerMs);  // one tick
  EXPECT_EQ(Ticks(m), 0u);
  EXPECT_EQ(m.memory().Peek(0x470), 1);
  RunFor(m, 60 * kNsPerMs);
  EXPECT_EQ(Ticks(m), 1u);
}

TEST(TimerTick, Int1AReadsAndSetsTheCountAndTheClock) {
  Machine m;
  Pit pit(m);
  TimerTick tick(m, TimeOfDay{1993, 6, 15, 23, 59, 59, 0});
  Registers r;
  r.set_ah(0x01);
  r.cx = 0x0018;
  r.dx = 0x00AF;
  Intr(0x1A, r);
  RunFor(m, 60 * kNsPerMs);
  r = Registers{};
  Intr(0x1A, r);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_EQ(r.al(), 1) << "midnight passed";
  r = Registers{};
  Intr(0x1A, r);
  EXPECT_EQ(r.al(), 0) << "the flag is cleared by reading";
  RunFor(m, 2 * kNsPerSecond);
  r = Registers{};
  r.set_ah(0x02);
  Intr(0x1A, r);
  EXPECT_EQ(r.cx, 0x0000);  // 00:00
  EXPECT_EQ(r.dh(), 0x01);  // 01 s: 23:59:59 + 2.06 s
  r = Registers{};
  r.set_ah(0x04);
  Intr(0x1A, r);
  EXPECT_EQ(r.cx, 0x1993);
  EXPECT_EQ(r.dx, 0x0616);
}

}  // namespace
}  // namespace platform::bios
