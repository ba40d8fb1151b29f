// Counter behaviours the 8254 data sheet pins to the clock: the mode-3 count of
// an odd divisor, the two spare mode encodings and the mode-4 strobe.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pit.h"

namespace platform {
namespace {

constexpr double kHz = 1193182.0;

double ClockNs(double clocks) { return clocks * 1e9 / kHz; }
uint64_t ClockAt(Nanoseconds t) { return static_cast<uint64_t>(t * kHz / 1e9); }

// A fresh PC with channel 0 programmed; `start` is the clock that loads the count.
struct Counter {
  Machine m;
  Pit pit{m};
  uint64_t start = 0;

  Counter(uint8_t control, uint32_t count, bool irq0 = false) {
    // Unless asked for, IRQ0 is masked: taking it would move time on mid-read.
    if (!irq0) Out(0x21, 0x01);
    Out(0x43, control);
    Out(0x40, static_cast<uint8_t>(count));
    Out(0x40, static_cast<uint8_t>(count >> 8));
    start = ClockAt(m.now()) + 1;
  }
  // The latched count half a clock after edge start + `after`, away from rounding.
  uint16_t LatchedAt(uint64_t after) {
    const auto at = static_cast<Nanoseconds>(ClockNs(static_cast<double>(start + after) + 0.5));
    m.SafePoint(at - m.now() - kPortAccessNs);
    Out(0x43, 0x00);
    const uint8_t low = In(0x40);
    return static_cast<uint16_t>(low | In(0x40) << 8);
  }
};

TEST(PitModes, ModeThreeOddCountIsLoadedLessOne) {
  // Odd N: N-1 is loaded and counts down by two; OUT stays high (N+1)/2 clocks,
  // low (N-1)/2, and each half starts again from N-1.
  struct Case {
    uint32_t count;
    uint64_t after;
    uint16_t expected;
  };
  const Case cases[] = {
      {1193, 0, 1192},    {1193, 100, 992},   {1193, 595, 2},   // high half: 597 clocks
      {1193, 597, 1192},  {1193, 697, 992},   {1193, 1192, 2},  // low half: 596 clocks
      {1193, 1193, 1192}, {1193, 1194, 1190},                   // the next period
      {7, 0, 6},          {7, 2, 2},          {7, 4, 6},       {7, 6, 2},
  };
  for (const Case& c : cases) {
    Counter counter(0x36, c.count);
    EXPECT_EQ(counter.LatchedAt(c.after), c.expected)
        << "divisor " << c.count << ", " << c.after << " clocks in";
  }
}

TEST(PitModes, SpareModeEncodingsActAsModesTwoAndThree) {
  // Bits 3-1 of the control word: 110b is mode 2, 111b is mode 3.
  struct Case {
    uint8_t control;
    uint16_t after_250;  // the count 250 clocks after loading 1000
  };
  const Case cases[] = {
      {0x3C, 750},  // 110b: down by one, as 34h
      {0x34, 750},
      {0x3E, 500},  // 111b: down by two, as 36h
      {0x36, 500},
  };
  for (const Case& c : cases) {
    Counter counter(c.control, 1000);
    EXPECT_EQ(counter.LatchedAt(250), c.after_250) << "control " << int{c.control};
    // Mode 2 reloads at its count of one: 1000 clocks on, a full count again.
    EXPECT_EQ(counter.LatchedAt(1250), c.after_250) << "control " << int{c.control};
  }
}

TEST(PitModes, ModeFourStrobesOneClockAfterTheTerminalCount) {
  // The count is loaded on the clock after it is written and reaches zero N
  // clocks later; OUT goes low then for one clock, and IRQ0 takes the rising
  // edge at its end.
  for (uint32_t count : {1u, 2u, 100u, 5000u}) {
    Counter counter(0x38, count, true);
    std::vector<Nanoseconds> edges;
    counter.m.SetVector(0x08, counter.m.RegisterHandler("irq0", [&](Registers&) {
      edges.push_back(counter.m.now() - kInterruptCallNs);
      Out(0x20, 0x20);
    }));
    while (edges.empty()) counter.m.Hlt();  // the strobe's IRQ0 wakes the CPU
    ASSERT_EQ(edges.size(), 1u) << "count " << count;
    EXPECT_NEAR(static_cast<double>(edges[0]),
                ClockNs(static_cast<double>(counter.start + count + 1)), 1.0)
        << "count " << count;
  }
}

}  // namespace
}  // namespace platform
