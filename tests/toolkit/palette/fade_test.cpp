// Fades measured in virtual time: which palettes go out, at which tick, in
// which retrace, and what the fade leaves behind (timer, heap, DAC).
#include <gtest/gtest.h>

#include "palette_fixture.h"
#include "platform/runtime/exit_chain.h"

namespace {

using platform::Nanoseconds;

// 1193 PIT clocks at 1193182 Hz.
constexpr double kTickNs = 1193.0 / 1193182.0 * 1e9;
// Mode 13h: 449 lines of 800 dots at 25.175 MHz, 14.27 ms, a little over 14 ticks.
constexpr uint32_t kFrameTicks = 15;

// One SetPalette call as the DAC saw it: from its index write to the next one.
struct PaletteWrite {
  uint8_t first;
  uint32_t tick;  // at its first data byte
  std::vector<uint8_t> bytes;
  size_t bursts = 0;
  bool in_retrace = true;  // every data byte
  bool bursts_start_in_retrace = true;
  bool interrupts_off = true;  // every data byte
  uint32_t max_avail = 0;
};

class FadeTest : public PaletteTest {
 protected:
  std::vector<PaletteWrite> Writes() const {
    std::vector<PaletteWrite> writes;
    bool in_burst = false;
    for (const PortEvent& e : events) {
      if (e.port == 0x3C8 && e.write) {
        writes.push_back(PaletteWrite{e.value, 0, {}});
        writes.back().max_avail = e.max_avail;
      }
      const bool data = e.port == 0x3C9 && e.write;
      if (data && !writes.empty()) {
        PaletteWrite& w = writes.back();
        if (w.bytes.empty()) w.tick = e.tick;
        if (!in_burst) {
          ++w.bursts;
          w.bursts_start_in_retrace = w.bursts_start_in_retrace && e.in_retrace;
        }
        w.bytes.push_back(e.value);
        w.in_retrace = w.in_retrace && e.in_retrace;
        w.interrupts_off = w.interrupts_off && !e.interrupts_enabled;
      }
      in_burst = data;
    }
    return writes;
  }
  platform::FarPtr Vector8() { return pc.machine().GetVector(8); }
};

RgbPalette Filled(RgbColor c) {
  RgbPalette pal;
  pal.fill(c);
  return pal;
}

// Entries 0-127 go from (63, 0, 32) to (0, 63, 32); 128-255 stay (20, 40, 60).
RgbPalette SplitStart() {
  RgbPalette pal = Filled(RgbColor{20, 40, 60});
  for (int i = 0; i < 128; ++i) pal[i] = RgbColor{63, 0, 32};
  return pal;
}
RgbPalette SplitTarget() {
  RgbPalette pal = Filled(RgbColor{20, 40, 60});
  for (int i = 0; i < 128; ++i) pal[i] = RgbColor{0, 63, 32};
  return pal;
}
// What step s of that fade shows in entries 0-127. Worked by hand: red is
// 63 + floor(-63 s / 64) = 63 - s and green floor(63 s / 64) = s - 1 for s = 1..63.
std::vector<uint8_t> SplitStep(int s) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) {
    if (i >= 128) {
      bytes.insert(bytes.end(), {20, 40, 60});
    } else if (s == 0) {
      bytes.insert(bytes.end(), {63, 0, 32});
    } else if (s == 64) {
      bytes.insert(bytes.end(), {0, 63, 32});
    } else {
      bytes.insert(bytes.end(), {static_cast<uint8_t>(63 - s), static_cast<uint8_t>(s - 1), 32});
    }
  }
  return bytes;
}

uint32_t Due(uint32_t time, uint32_t s) { return time * s / 64; }

TEST_F(FadeTest, AllSixtyFourStepsOnScheduleEachInARetrace) {
  struct Case {
    uint16_t time;
  };
  // Steps at least 15.6 ms apart, so a 14.3 ms frame never makes one late enough to drop.
  for (const Case c : {Case{1500}, Case{6400}, Case{1000}}) {
    SCOPED_TRACE(testing::Message() << "Time " << c.time);
    LoadDac(SplitStart());
    const platform::FarPtr bios = Vector8();
    events.clear();
    const Nanoseconds start = pc.machine().now();
    FadeToPalette(SplitTarget(), 0, 255, c.time);
    const Nanoseconds took = pc.machine().now() - start;

    const std::vector<PaletteWrite> writes = Writes();
    ASSERT_EQ(writes.size(), 65u);
    for (size_t k = 0; k < writes.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "write " << k);
      const PaletteWrite& w = writes[k];
      EXPECT_EQ(w.first, 0);
      EXPECT_EQ(w.bursts, 2u);
      EXPECT_TRUE(w.bursts_start_in_retrace);
      // Step 1 follows the start palette in the same retrace without a wait:
      // its second burst starts 58 us into the 63.6 us retrace and runs past
      // its end. Every other palette goes out wholly inside one.
      if (k != 1) {
        EXPECT_TRUE(w.in_retrace);
      }
      EXPECT_TRUE(w.interrupts_off);
      ASSERT_EQ(w.bytes, SplitStep(static_cast<int>(k)));
      // Step s goes out in the first retrace after tick Due(s - 1); the target after Due(63).
      const uint32_t due = k == 0 ? 0 : Due(c.time, static_cast<uint32_t>(k - 1));
      EXPECT_GE(w.tick, due);
      EXPECT_LE(w.tick, due + kFrameTicks);
    }
    // The fade ends with the target's write, a frame at most after tick Due(63).
    const uint32_t last_due = Due(c.time, 63);
    EXPECT_GE(took, static_cast<Nanoseconds>(last_due * kTickNs));
    EXPECT_LE(took, static_cast<Nanoseconds>((last_due + kFrameTicks + 1) * kTickNs));
    EXPECT_GE(TickCount.raw(), last_due);
    // The timer it started is stopped again.
    EXPECT_FALSE(TimerInstalled);
    EXPECT_EQ(Vector8(), bios);
    EXPECT_EQ(pc.pit().divisor(0), 65536u);
    for (int i = 0; i < 128; ++i) {
      ASSERT_EQ(Dac(i, 0), 0) << "entry " << i;
      ASSERT_EQ(Dac(i, 1), 63) << "entry " << i;
      ASSERT_EQ(Dac(i, 2), 32) << "entry " << i;
    }
  }
}

TEST_F(FadeTest, TimeZeroWritesStartAndTargetAndLastsSixtyFiveTicks) {
  LoadDac(SplitStart());
  events.clear();
  const Nanoseconds start = pc.machine().now();
  FadeToPalette(SplitTarget(), 0, 255, 0);
  const Nanoseconds took = pc.machine().now() - start;
  const std::vector<PaletteWrite> writes = Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].bytes, SplitStep(0));
  EXPECT_EQ(writes[1].bytes, SplitStep(64));
  EXPECT_EQ(TickCount.raw(), 65u);  // the wait ends at the first tick above 64
  EXPECT_FALSE(TimerInstalled);
  EXPECT_EQ(platform::runtime::ExitProc(), nullptr);
  EXPECT_GE(took, static_cast<Nanoseconds>(64 * kTickNs));
  EXPECT_LE(took, static_cast<Nanoseconds>(66 * kTickNs));
}

TEST_F(FadeTest, ShortFadeDropsStepsInsteadOfStretching) {
  // Due(s) = s: a step per tick, far faster than the 70 Hz retrace.
  LoadDac(SplitStart());
  events.clear();
  const Nanoseconds start = pc.machine().now();
  FadeToPalette(SplitTarget(), 0, 255, 64);
  const Nanoseconds took = pc.machine().now() - start;
  const std::vector<PaletteWrite> writes = Writes();
  ASSERT_GE(writes.size(), 3u);
  EXPECT_LT(writes.size(), 65u);
  EXPECT_EQ(writes.front().bytes, SplitStep(0));
  EXPECT_EQ(writes.back().bytes, SplitStep(64));
  int previous = 0;
  for (size_t k = 1; k + 1 < writes.size(); ++k) {
    // Each one is a step of the schedule, later than the one before.
    const int s = 63 - writes[k].bytes[0];
    ASSERT_EQ(writes[k].bytes, SplitStep(s)) << "write " << k;
    EXPECT_GT(s, previous) << "write " << k;
    EXPECT_TRUE(writes[k].bursts_start_in_retrace) << "write " << k;
    previous = s;
  }
  EXPECT_LE(took, static_cast<Nanoseconds>((63 + kFrameTicks + 1) * kTickNs));
  EXPECT_GE(took, static_cast<Nanoseconds>(64 * kTickNs));
}

TEST_F(FadeTest, EqualStartAndTargetLeaveTheDacAsItWas) {
  const RgbPalette same = SplitStart();
  LoadDac(same);
  events.clear();
  FadeToPalette(same, 0, 255, 1000);
  const std::vector<PaletteWrite> writes = Writes();
  EXPECT_EQ(writes.size(), 65u);
  for (const PaletteWrite& w : writes) ASSERT_EQ(w.bytes, SplitStep(0));
}

TEST_F(FadeTest, OneEntryRangeTouchesOnlyThatEntry) {
  RgbPalette dac = Filled(RgbColor{10, 20, 30});
  dac[5] = RgbColor{60, 50, 40};
  LoadDac(dac);
  RgbPalette target = Filled(RgbColor{0, 0, 0});
  target[5] = RgbColor{1, 2, 3};
  events.clear();
  FadeToPalette(target, 5, 5, 200);
  for (const PaletteWrite& w : Writes()) {
    EXPECT_EQ(w.first, 5);
    EXPECT_EQ(w.bytes.size(), 3u);
  }
  for (int i = 0; i < 256; ++i) {
    const RgbColor want = i == 5 ? RgbColor{1, 2, 3} : RgbColor{10, 20, 30};
    ASSERT_EQ(Dac(i, 0), want.Red) << "entry " << i;
    ASSERT_EQ(Dac(i, 1), want.Green) << "entry " << i;
    ASSERT_EQ(Dac(i, 2), want.Blue) << "entry " << i;
  }
}

TEST_F(FadeTest, RunningTimerKeepsRunning) {
  StartTimer();
  const platform::FarPtr ours = Vector8();
  const platform::FarPtr old = OldTimerVector;
  FadeToPalette(SplitTarget(), 0, 255, 100);
  EXPECT_TRUE(TimerInstalled);
  EXPECT_EQ(Vector8(), ours);
  EXPECT_EQ(OldTimerVector, old);
  EXPECT_EQ(pc.pit().divisor(0), 1193u);
  EXPECT_EQ(platform::runtime::ExitProc(), &StopTimer);
  StopTimer();
}

void BlueInNoTime() { FadeToColor(0, 0, 63, 0); }
void BlackInNoTime() { FadeToBlack(0); }
void GreyInNoTime() { FadeToColor(31, 32, 33, 0); }

TEST_F(FadeTest, FadeToColourUsesAHeapTargetAndGivesItBack) {
  struct Case {
    const char* name;
    void (*fade)();
    RgbColor colour;
  };
  const Case cases[] = {
      {"FadeToColor (0, 0, 63, 0)", BlueInNoTime, {0, 0, 63}},
      {"FadeToBlack (0)", BlackInNoTime, {0, 0, 0}},
      {"FadeToColor (31, 32, 33, 0)", GreyInNoTime, {31, 32, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDac(SplitStart());
    const uint32_t free_before = platform::runtime::MaxAvail();
    events.clear();
    const Nanoseconds start = pc.machine().now();
    c.fade();
    const Nanoseconds took = pc.machine().now() - start;
    const std::vector<PaletteWrite> writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, SplitStep(0));           // what the DAC held
    EXPECT_EQ(writes[0].max_avail, free_before - 768);  // the target block is taken meanwhile
    EXPECT_EQ(platform::runtime::MaxAvail(), free_before);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(Dac(i, 0), c.colour.Red) << "entry " << i;
      ASSERT_EQ(Dac(i, 1), c.colour.Green) << "entry " << i;
      ASSERT_EQ(Dac(i, 2), c.colour.Blue) << "entry " << i;
    }
    EXPECT_GE(took, static_cast<Nanoseconds>(64 * kTickNs));  // about 65 ms
    EXPECT_LE(took, static_cast<Nanoseconds>(66 * kTickNs));
    EXPECT_FALSE(TimerInstalled);
  }
}

}  // namespace
