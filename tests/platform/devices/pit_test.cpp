#include "platform/devices/pit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/bus.h"
#include "platform/core/machine.h"

namespace platform {
namespace {

constexpr double kHz = 1193182.0;

// The time of PIT clock edge `clocks`, from the 1193182 Hz input.
double ClockNs(double clocks) { return clocks * 1e9 / kHz; }
uint64_t ClockAt(Nanoseconds t) { return static_cast<uint64_t>(t * kHz / 1e9); }

// Records the time of every IRQ0 and acknowledges it.
struct PitFixture : ::testing::Test {
  Machine m;
  Pit pit{m};
  std::vector<Nanoseconds> edges;
  bool send_eoi = true;

  void SetUp() override {
    m.SetVector(0x08, m.RegisterHandler("irq0 probe", [this](Registers&) {
      edges.push_back(m.now() - kInterruptCallNs);  // the interrupt entry itself costs time
      if (send_eoi) Out(0x20, 0x20);
    }));
  }
  void RunUntil(Nanoseconds t) {
    while (m.now() < t) {
      if (m.scheduler().next_due() > t) {
        m.SafePoint(t - m.now());
      } else {
        m.Hlt();
      }
    }
  }
  // Control word, then the count low and high byte; returns the time of the last write.
  Nanoseconds Program(uint8_t control, uint32_t count) {
    Out(0x43, control);
    Out(0x40, static_cast<uint8_t>(count));
    Out(0x40, static_cast<uint8_t>(count >> 8));
    return m.now();
  }
  uint16_t ReadCount0() {
    const uint8_t low = In(0x40);
    return static_cast<uint16_t>(low | In(0x40) << 8);
  }
};

TEST(Pit, RatesAtDivisorsZeroAnd1193) {
  struct Case {
    bool program;
    uint32_t divisor;  // as written: 0 stands for 65536
    double hz;         // 1193182 / divisor
    size_t edges_in_10s;
  };
  const Case cases[] = {
      {false, 0, 18.2065, 182},     // power-on state of the BIOS
      {true, 0, 18.2065, 182},      // 36h, 00h, 00h as a program restores it
      {true, 1193, 1000.15, 10001}  // the toolkit's millisecond timer
  };
  for (const Case& c : cases) {
    Machine fresh;
    Pit p{fresh};
    std::vector<Nanoseconds> seen;
    fresh.SetVector(0x08, fresh.RegisterHandler("irq0", [&](Registers&) {
      seen.push_back(fresh.now() - kInterruptCallNs);
      Out(0x20, 0x20);
    }));
    Nanoseconds start = 0;
    uint64_t first_clock = 65536;  // power-on: counting from clock 0
    if (c.program) {
      Out(0x43, 0x36);
      Out(0x40, static_cast<uint8_t>(c.divisor));
      Out(0x40, static_cast<uint8_t>(c.divisor >> 8));
      start = fresh.now();
      const uint32_t n = c.divisor ? c.divisor : 65536;
      first_clock = ClockAt(start) + 1 + n;  // loaded on the next clock edge
    }
    while (fresh.now() < start + 10 * kNsPerSecond) fresh.Hlt();
    size_t in_window = 0;
    for (Nanoseconds t : seen) in_window += t <= start + 10 * kNsPerSecond;
    EXPECT_EQ(in_window, c.edges_in_10s) << "divisor " << c.divisor;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NEAR(static_cast<double>(seen[0]), ClockNs(static_cast<double>(first_clock)), 1.0)
        << "divisor " << c.divisor;
    // No drift: the last edge is exactly (count - 1) periods after the first.
    const double rate = (seen.size() - 1) * 1e9 / static_cast<double>(seen.back() - seen[0]);
    EXPECT_NEAR(rate, c.hz, 0.0001 * c.hz) << "divisor " << c.divisor;
    EXPECT_EQ(p.divisor(0), c.divisor ? c.divisor : 65536u);
  }
}

TEST_F(PitFixture, EdgesFallOnExactClockTimesWithoutDrift) {
  const Nanoseconds t = Program(0x36, 1193);
  const uint64_t first = ClockAt(t) + 1 + 1193;
  RunUntil(t + 100 * kNsPerSecond);
  ASSERT_GT(edges.size(), 100000u);
  for (size_t k : {size_t{0}, size_t{1}, size_t{999}, size_t{100000}}) {
    EXPECT_NEAR(static_cast<double>(edges[k]), ClockNs(static_cast<double>(first + k * 1193)), 1.0)
        << "edge " << k;
  }
}

TEST(Pit, NewCountWithoutControlWordWaitsForThePeriodEnd) {
  struct Case {
    uint8_t control;
    uint32_t old_count, new_count;
    uint64_t write_after;  // clocks into the first period
    uint64_t edges[3];     // clocks from the start of counting
  };
  const Case cases[] = {
      // Mode 2: the period in progress finishes at the old count.
      {0x34, 1000, 2000, 500, {1000, 3000, 5000}},
      // Mode 3: the new count is taken at the end of the half-cycle (500 high),
      // so the low half already has the new length (1000).
      {0x36, 1000, 2000, 100, {500 + 1000, 3500, 5500}},
      // Mode 3, written in the low half: the period ends at the old length.
      {0x36, 1000, 2000, 700, {1000, 3000, 5000}},
  };
  for (const Case& c : cases) {
    Machine fresh;
    Pit p{fresh};
    std::vector<Nanoseconds> seen;
    fresh.SetVector(0x08, fresh.RegisterHandler("irq0", [&](Registers&) {
      seen.push_back(fresh.now() - kInterruptCallNs);
      Out(0x20, 0x20);
    }));
    Out(0x43, c.control);
    Out(0x40, static_cast<uint8_t>(c.old_count));
    Out(0x40, static_cast<uint8_t>(c.old_count >> 8));
    const uint64_t start = ClockAt(fresh.now()) + 1;
    const auto write_at =
        static_cast<Nanoseconds>(ClockNs(static_cast<double>(start + c.write_after)));
    fresh.SafePoint(write_at - fresh.now());
    Out(0x40, static_cast<uint8_t>(c.new_count));
    Out(0x40, static_cast<uint8_t>(c.new_count >> 8));
    EXPECT_EQ(p.divisor(0), c.new_count);
    while (seen.size() < 3) fresh.Hlt();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(static_cast<double>(seen[i]), ClockNs(static_cast<double>(start + c.edges[i])),
                  1.0)
          << "control " << int{c.control} << " written at " << c.write_after << ", edge " << i;
    }
  }
}

TEST_F(PitFixture, ControlWordRestartsTheCounterWhenTheCountIsWritten) {
  Program(0x36, 10000);
  RunUntil(m.now() + static_cast<Nanoseconds>(ClockNs(3000)));
  EXPECT_TRUE(edges.empty());
  const Nanoseconds t = Program(0x36, 10000);
  RunUntil(t + static_cast<Nanoseconds>(ClockNs(20000)));
  ASSERT_FALSE(edges.empty());
  EXPECT_NEAR(static_cast<double>(edges[0]), ClockNs(static_cast<double>(ClockAt(t) + 1 + 10000)),
              1.0);
  // Between the control word and the count the counter stands still: no edges.
  edges.clear();
  Out(0x43, 0x36);
  RunUntil(m.now() + kNsPerSecond);
  EXPECT_TRUE(edges.empty());
}

TEST(Pit, LatchFreezesTheCountUntilReadOut) {
  struct Case {
    uint8_t control;
    uint32_t count;
    uint64_t after;     // clocks since the count was loaded
    uint16_t expected;  // what the counter holds then
  };
  const Case cases[] = {
      {0x34, 10000, 2500, 7500},  // mode 2 counts down by one
      {0x36, 10000, 2500, 5000},  // mode 3 counts down by two, in each half
      {0x36, 10000, 6000, 8000},  // ... and again from 10000 in the low half
      {0x34, 0, 1, 65535},        // divisor 0 is 65536
  };
  for (const Case& c : cases) {
    Machine fresh;
    Pit p{fresh};
    Out(0x43, c.control);
    Out(0x40, static_cast<uint8_t>(c.count));
    Out(0x40, static_cast<uint8_t>(c.count >> 8));
    const uint64_t start = ClockAt(fresh.now()) + 1;
    // Half a clock after the edge, away from rounding.
    const auto at = static_cast<Nanoseconds>(ClockNs(static_cast<double>(start + c.after) + 0.5));
    fresh.SafePoint(at - fresh.now() - kPortAccessNs);
    Out(0x43, 0x00);            // latch channel 0
    fresh.SafePoint(kNsPerMs);  // the count moves on; the latch does not
    const uint8_t low = In(0x40);
    const uint8_t high = In(0x40);
    EXPECT_EQ(low | high << 8, c.expected) << "control " << int{c.control} << " after " << c.after;
    // Once read out, reads follow the counter again.
    const uint8_t live_low = In(0x40);
    const uint16_t live = static_cast<uint16_t>(live_low | In(0x40) << 8);
    EXPECT_NE(live, c.expected);
  }
}

TEST_F(PitFixture, ReadBackLatchesStatusAndCount) {
  Program(0x34, 5000);
  Out(0x43, 0xC2);  // read-back: count and status of counter 0
  const uint8_t status = In(0x40);
  EXPECT_EQ(status & 0x3F, 0x34) << "control word bits";
  EXPECT_EQ(status & 0x40, 0) << "a count is loaded";
  const uint8_t low = In(0x40);
  const uint16_t count = static_cast<uint16_t>(low | In(0x40) << 8);
  EXPECT_LE(count, 5000);
  EXPECT_GT(count, 4900);
}

TEST_F(PitFixture, StatusShowsNullCountUntilTheCountIsWritten) {
  Out(0x43, 0xB4);  // channel 2, lo/hi, mode 2
  Out(0x43, 0xE8);  // read-back status of counter 2 only
  EXPECT_EQ(In(0x42), 0x80 | 0x40 | 0x34) << "OUT high in mode 2, null count, control bits";
  Out(0x42, 0x10);
  Out(0x42, 0x00);
  Out(0x43, 0xE8);
  EXPECT_EQ(In(0x42) & 0x40, 0);
  EXPECT_EQ(pit.divisor(2), 0x10u);
  EXPECT_EQ(pit.divisor(0), 65536u) << "channel 0 untouched";
}

TEST_F(PitFixture, LowOrHighByteOnlyAccess) {
  Out(0x43, 0x14);  // channel 0, LSB only, mode 2
  Out(0x40, 200);
  EXPECT_EQ(pit.divisor(0), 200u);
  Out(0x43, 0x24);  // MSB only
  Out(0x40, 0x02);
  EXPECT_EQ(pit.divisor(0), 0x200u);
}

TEST_F(PitFixture, HandlerWithoutEndOfInterruptGetsNoSecondInterrupt) {
  send_eoi = false;
  Program(0x36, 1193);
  RunUntil(m.now() + kNsPerSecond);
  EXPECT_EQ(edges.size(), 1u);
  // The edges meanwhile left one request waiting; the EOI lets it in.
  Out(0x20, 0x20);
  EXPECT_EQ(edges.size(), 2u);
}

TEST_F(PitFixture, ModeZeroInterruptsOnceAtTerminalCount) {
  const Nanoseconds t = Program(0x30, 5000);
  RunUntil(t + kNsPerSecond);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_NEAR(static_cast<double>(edges[0]), ClockNs(static_cast<double>(ClockAt(t) + 1 + 5000)),
              1.0);
}

TEST(PitClock, ConversionsRoundTripAtEveryEdge) {
  for (uint64_t c : {uint64_t{0}, uint64_t{1}, uint64_t{65536}, uint64_t{1193182},
                     uint64_t{1193182} * 3600 * 24 * 365 + 7}) {
    EXPECT_EQ(PitClocksAt(PitClockTime(c)), c) << c;
    if (c > 0) {
      EXPECT_EQ(PitClocksAt(PitClockTime(c) - 1), c - 1) << c;
    }
  }
}

}  // namespace
}  // namespace platform
