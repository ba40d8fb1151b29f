// The millisecond timer on the emulated PC: its rate, the chaining of the old
// interrupt 8 handler, starts and stops, and the hand-back at program end.
#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bios/bios_data.h"
#include "platform/bios/timer_tick.h"
#include "platform/core/bus.h"
#include "platform/exit_codes.h"
#include "platform/pc.h"
#include "platform/program.h"
#include "platform/runtime/exit_chain.h"
#include "tests/support/test_pc.h"

namespace {

using platform::FarPtr;
using platform::Nanoseconds;
using platform::Registers;

class TimerTest : public ::testing::Test {
 protected:
  // A fresh program start: the unit's state as the loader leaves it.
  void SetUp() override { support::ResetToolkitUnits(); }

  FarPtr Vector8() { return pc.machine().GetVector(8); }
  void RunFor(Nanoseconds ns) {
    const Nanoseconds end = pc.machine().now() + ns;
    while (pc.machine().now() < end) pc.machine().Hlt();
  }
  void RunUntilTick(uint32_t tick) {
    while (TickCount.raw() < tick) pc.machine().Hlt();
  }
  uint32_t BiosTicks() {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 |
          pc.machine().memory().Peek(platform::bios::BdaLinear(platform::bios::kBdaTickCount) + i);
    return v;
  }
  static void SetVector8(FarPtr handler) {
    Registers r;
    r.ax = 0x2508;
    r.ds = handler.seg;
    r.dx = handler.ofs;
    platform::Intr(0x21, r);
  }

  // The default settings, mirrored console included.
  support::TestPc test_pc_{{.mirror_stdout = true}};
  platform::Pc& pc = test_pc_.pc();
};

// Every write to the PIT's ports, passed on to the chip.
struct PitRecorder {
  platform::Pit* pit;
  std::vector<std::pair<uint16_t, uint8_t>> writes;

  static uint8_t Read(void* self, uint16_t port) {
    return static_cast<PitRecorder*>(self)->pit->Read(port);
  }
  static void Write(void* self, uint16_t port, uint8_t value) {
    auto* r = static_cast<PitRecorder*>(self);
    r->writes.emplace_back(port, value);
    r->pit->Write(port, value);
  }
  void Attach(platform::Pc& pc) {
    pit = &pc.pit();
    pc.machine().ports().Map(0x40, 0x43, platform::PortDevice{this, &Read, &Write});
  }
};

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

TEST_F(TimerTest, CountsAtTheFastRateWhileRunningOnly) {
  StartTimer();
  EXPECT_TRUE(TimerInstalled);
  EXPECT_EQ(pc.pit().divisor(0), 1193u);
  EXPECT_EQ(pc.pit().mode(0), 3);
  TickCount = 0;
  RunFor(20 * platform::kNsPerSecond);
  // 20 s at 1193182 / 1193 Hz = 20003.05 interrupts.
  EXPECT_NEAR(TickCount, 20003u, 1u);

  StopTimer();
  EXPECT_FALSE(TimerInstalled);
  EXPECT_EQ(pc.pit().divisor(0), 65536u);
  const uint32_t frozen = TickCount;
  RunFor(platform::kNsPerSecond);
  EXPECT_EQ(TickCount, frozen);
}

TEST_F(TimerTest, ForegroundPollEndsAfterThatManyMilliseconds) {
  StartTimer();
  TickCount = 0;
  const Nanoseconds start = pc.machine().now();
  while (TickCount < 500u) {
  }
  const Nanoseconds waited = pc.machine().now() - start;
  // 499 to 500 whole periods of 1193 PIT clocks (0.99985 ms), plus one poll.
  EXPECT_GE(waited, 499 * 999'847ull);
  EXPECT_LE(waited, 500 * 999'848ull + 1'000);
  StopTimer();
}

TEST_F(TimerTest, CountsOnPastSixteenBits) {
  StartTimer();
  TickCount = 65530;
  while (TickCount < 65546u) {
  }
  EXPECT_EQ(TickCount, 65546u);
  StopTimer();
}

TEST_F(TimerTest, OldHandlerRunsAtItsOwnAverageRate) {
  // An old handler that notes the tick it was called at and acknowledges the PIC.
  std::vector<uint32_t> calls;
  SetVector8(pc.machine().RegisterHandler("old int 8", [&](Registers&) {
    calls.push_back(TickCount.raw());
    platform::Out(0x20, 0x20);
  }));
  StartTimer();
  RunUntilTick(55);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], 55u);         // 54 * 1193 = 64422 < 65536 <= 55 * 1193 = 65615
  EXPECT_EQ(ChainAccumulator, 79);  // 65615 - 65536

  RunUntilTick(65536);
  ASSERT_EQ(TickCount.raw(), 65536u);
  // 65536 ticks of 1193 clocks are 1193 periods of 65536 clocks.
  EXPECT_EQ(calls.size(), 1193u);
  EXPECT_EQ(calls.back(), 65536u);
  EXPECT_EQ(ChainAccumulator, 0);
  int of54 = 0;
  int of55 = 0;
  for (size_t i = 1; i < calls.size(); ++i) {
    const uint32_t gap = calls[i] - calls[i - 1];
    ASSERT_TRUE(gap == 54 || gap == 55) << "call " << i << " after " << gap << " ticks";
    (gap == 54 ? of54 : of55)++;
  }
  // 1192 gaps covering 65536 - 55 ticks: 54 * a + 55 * b = 65481, a + b = 1192.
  EXPECT_EQ(of54, 1192 * 55 - 65481);
  EXPECT_EQ(of55, 65481 - 1192 * 54);
  StopTimer();
}

TEST_F(TimerTest, AccumulatorCarriesOverIntoTheNextStart) {
  std::vector<uint32_t> calls;
  SetVector8(pc.machine().RegisterHandler("old int 8", [&](Registers&) {
    calls.push_back(TickCount.raw());
    platform::Out(0x20, 0x20);
  }));
  StartTimer();
  RunUntilTick(100);
  StopTimer();
  EXPECT_EQ(ChainAccumulator, 100 * 1193 - 65536);  // 53764
  ASSERT_EQ(calls.size(), 1u);

  StartTimer();
  RunUntilTick(120);
  // 53764 + 9 * 1193 = 64501 < 65536 <= 53764 + 10 * 1193 = 65694.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], 110u);
  StopTimer();
}

TEST_F(TimerTest, StartProgramsThePitAndTheVectorStopPutsThemBack) {
  const FarPtr bios = Vector8();
  PitRecorder rec;
  rec.Attach(pc);
  StartTimer();
  EXPECT_EQ(rec.writes, (Writes{{0x43, 0x36}, {0x40, 0xA9}, {0x40, 0x04}}));
  EXPECT_EQ(OldTimerVector, bios);
  EXPECT_NE(Vector8(), bios);
  EXPECT_EQ(platform::runtime::ExitProc(), &StopTimer);

  rec.writes.clear();
  StopTimer();
  EXPECT_EQ(rec.writes, (Writes{{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x00}}));
  EXPECT_EQ(Vector8(), bios);
  EXPECT_EQ(pc.pit().divisor(0), 65536u);
  EXPECT_EQ(platform::runtime::ExitProc(), nullptr);
}

TEST_F(TimerTest, StopWhenStoppedChangesNothing) {
  const FarPtr bios = Vector8();
  PitRecorder rec;
  rec.Attach(pc);
  StopTimer();
  EXPECT_TRUE(rec.writes.empty());
  EXPECT_EQ(Vector8(), bios);
  EXPECT_EQ(platform::runtime::ExitProc(), nullptr);

  StartTimer();
  StopTimer();
  rec.writes.clear();
  StopTimer();
  EXPECT_TRUE(rec.writes.empty());
  EXPECT_EQ(Vector8(), bios);
}

int g_earlier_exits = 0;
platform::runtime::ExitProcedure g_before_earlier = nullptr;
void EarlierExit() {
  ++g_earlier_exits;
  platform::runtime::ExitProc() = g_before_earlier;
}
void InstallEarlierExit() {
  g_earlier_exits = 0;
  g_before_earlier = platform::runtime::ExitProc();
  platform::runtime::ExitProc() = EarlierExit;
}

TEST_F(TimerTest, StartingTwiceKeepsTheFirstVectorAndOneExitHook) {
  const FarPtr bios = Vector8();
  InstallEarlierExit();
  StartTimer();
  StartTimer();
  EXPECT_TRUE(TimerInstalled);
  EXPECT_EQ(OldTimerVector, bios);
  EXPECT_NE(Vector8(), bios);
  EXPECT_EQ(pc.pit().divisor(0), 1193u);
  EXPECT_EQ(SavedExitProc, &EarlierExit);
  TickCount = 0;
  RunFor(platform::kNsPerSecond);
  EXPECT_NEAR(TickCount, 1000u, 1u);

  // The chain holds StopTimer once, then the procedure that was there before.
  platform::runtime::RunExitChain();
  EXPECT_EQ(g_earlier_exits, 1);
  EXPECT_FALSE(TimerInstalled);
  EXPECT_EQ(Vector8(), bios);
  EXPECT_EQ(pc.pit().divisor(0), 65536u);
  EXPECT_EQ(platform::runtime::ExitProc(), nullptr);
}

TEST_F(TimerTest, BiosTickKeepsItsPaceWhileTheTimerRuns) {
  StartTimer();
  const uint32_t before = BiosTicks();
  RunFor(10 * platform::kNsPerSecond);
  // 10 s at 1193182 / 65536 Hz = 182.07 BIOS ticks.
  EXPECT_NEAR(BiosTicks() - before, 182u, 1u);
  StopTimer();
  const uint32_t after_stop = BiosTicks();
  RunFor(10 * platform::kNsPerSecond);
  EXPECT_NEAR(BiosTicks() - after_stop, 182u, 1u);
}

// Program bodies that end with the timer running.
void ReturnWithTimerRunning() {
  InstallEarlierExit();
  StartTimer();
}
void HaltWithTimerRunning() {
  InstallEarlierExit();
  StartTimer();
  platform::runtime::Halt(3);
}
void FailWithTimerRunning() {
  InstallEarlierExit();
  StartTimer();
  TickCount = 0;
  while (TickCount < 10u) {
  }
  platform::runtime::RunError(platform::runtime::kHeapOverflowError);
}

TEST(TimerProgramEnd, HandsTheTimerBack) {
  struct Case {
    const char* name;
    void (*main_block)();
    int exit_code;
  };
  const Case cases[] = {
      {"main block returns", ReturnWithTimerRunning, 0},
      {"Halt(3)", HaltWithTimerRunning, 3},
      {"run-time error 203", FailWithTimerRunning, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::ResetToolkitUnits();
    support::TestPc program{{.mirror_stdout = true}};
    platform::Pc& program_pc = program.pc();
    const FarPtr bios = program_pc.machine().GetVector(8);
    const int code = platform::RunOnPc(program_pc, platform::Program{c.name, {}, c.main_block});
    EXPECT_EQ(code, c.exit_code);
    EXPECT_FALSE(TimerInstalled);
    EXPECT_EQ(program_pc.machine().GetVector(8), bios);
    EXPECT_EQ(program_pc.pit().divisor(0), 65536u);
    EXPECT_EQ(g_earlier_exits, 1);
  }
}

}  // namespace
