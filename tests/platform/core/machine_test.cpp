#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include "platform/core/bus.h"

namespace platform {
namespace {

TEST(Machine, UnknownPortsReadOpenBusAndIgnoreWrites) {
  Machine m;
  for (uint16_t port : {0x0000, 0x0080, 0x02F8, 0x0FFF, 0xFFFF}) {
    Out(port, 0x12);
    EXPECT_EQ(In(port), 0xFF) << "port " << port;
  }
}

TEST(Machine, EveryPortAccessCostsVirtualTime) {
  Machine m;
  const Nanoseconds before = m.now();
  for (int i = 0; i < 10; ++i) In(0x80);
  EXPECT_EQ(m.now() - before, 10 * kPortAccessNs);
}

TEST(Machine, OffsetsWrapInsideTheSegment) {
  Machine m;
  WriteMem16(FarPtr{0x1000, 0xFFFF}, 0xBEEF);
  EXPECT_EQ(m.memory().Peek(0x1FFFF), 0xEF);
  EXPECT_EQ(m.memory().Peek(0x10000), 0xBE);  // high byte at offset 0, not 1000:10000
  EXPECT_EQ(m.memory().Peek(0x20000), 0x00);
}

TEST(Machine, LinearAddressesWrapAtOneMegabyte) {
  Machine m;
  // FFFF:0010 is linear 100000h, which the 20-line bus sees as 00000h.
  EXPECT_EQ((FarPtr{0xFFFF, 0x0010}).linear(), 0u);
  WriteMem8(FarPtr{0xFFFF, 0x0500}, 0x5A);
  EXPECT_EQ(m.memory().Peek(0x04F0), 0x5A);
}

TEST(Machine, RomAndEmptyRangesIgnoreStores) {
  Machine m;
  const uint8_t rom_before = m.memory().Peek(0xFFFF0);
  WriteMem8(FarPtr{0xF000, 0xFFF0}, static_cast<uint8_t>(rom_before + 1));
  EXPECT_EQ(ReadMem8(FarPtr{0xF000, 0xFFF0}), rom_before);
  WriteMem8(FarPtr{0xD000, 0}, 0x00);
  EXPECT_EQ(ReadMem8(FarPtr{0xD000, 0}), 0xFF);
}

TEST(Machine, VectorsHoldFarAddressesOfHandlers) {
  Machine m;
  int calls = 0;
  const FarPtr h = m.RegisterHandler("test", [&](Registers& r) {
    ++calls;
    r.ax = 0x1234;
    r.set_carry(true);
  });
  m.SetVector(0x60, h);
  EXPECT_EQ(m.GetVector(0x60), h);
  EXPECT_EQ(ReadMem16(FarPtr{0, 0x60 * 4}), h.ofs);
  EXPECT_EQ(ReadMem16(FarPtr{0, 0x60 * 4 + 2}), h.seg);
  Registers r;
  Intr(0x60, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.ax, 0x1234);
  EXPECT_TRUE(r.carry());
}

void CountingHandler(Registers& r) { ++r.cx; }

TEST(Machine, AFunctionKeepsOneFarAddressPerMachine) {
  FarPtr first;
  {
    Machine m;
    first = m.AddressOf(CountingHandler, "counting");
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(m.AddressOf(CountingHandler, "counting"), first);
    Registers r;
    m.CallFar(first, r);
    EXPECT_EQ(r.cx, 1);
  }
  Machine fresh;  // a new machine gives the function an address of its own
  Registers r;
  fresh.CallFar(fresh.AddressOf(CountingHandler, "counting"), r);
  EXPECT_EQ(r.cx, 1);
}

TEST(Machine, UnclaimedVectorsReturnRegistersUnchanged) {
  Machine m;
  Registers r;
  r.ax = 0x4F00;
  r.bx = 7;
  Intr(0x77, r);
  EXPECT_EQ(r.ax, 0x4F00);
  EXPECT_EQ(r.bx, 7);
}

TEST(Machine, InterruptClearsIfAndFarCallKeepsIt) {
  Machine m;
  bool seen_if = true;
  const FarPtr h = m.RegisterHandler(
      "probe", [&](Registers&) { seen_if = Machine::Current().interrupts_enabled(); });
  m.SetVector(0x61, h);
  Registers r;
  Intr(0x61, r);
  EXPECT_FALSE(seen_if);
  EXPECT_TRUE(m.interrupts_enabled());
  m.CallFar(h, r);
  EXPECT_TRUE(seen_if);
}

TEST(Machine, FarCallToNoCodeIsAFault) {
  Machine m;
  Registers r;
  EXPECT_THROW(m.CallFar(FarPtr{0x1234, 0x5678}, r), MachineFault);
  m.SetVector(0x62, FarPtr{0, 0});
  EXPECT_THROW(Intr(0x62, r), MachineFault);
}

TEST(Machine, HandlersAnExceptionLeftAreUnwoundByItsCatcher) {
  Machine m;
  struct Thrown {};
  int depth_inside = -1;
  m.SetVector(0x61, m.RegisterHandler("throws", [&](Registers&) {
    depth_inside = m.handler_depth();
    throw Thrown{};
  }));
  m.SetVector(0x60, m.RegisterHandler("calls 61h", [](Registers& r) { Intr(0x61, r); }));
  const int depth = m.handler_depth();
  Registers r;
  try {
    Intr(0x60, r);
    FAIL() << "nothing was thrown";
  } catch (const Thrown&) {
    // Left in the inner handler, with IF clear as the interrupts took it.
    EXPECT_EQ(m.handler_depth(), 2);
    EXPECT_FALSE(m.interrupts_enabled());
    m.UnwindHandlers(depth);
  }
  EXPECT_EQ(depth_inside, 2);
  EXPECT_EQ(m.handler_depth(), 0);
  EXPECT_TRUE(m.interrupts_enabled());  // as before the outer interrupt
  // A refused call puts IF back itself and leaves nothing to unwind.
  m.SetVector(0x62, FarPtr{0, 0});
  EXPECT_THROW(Intr(0x62, r), MachineFault);
  EXPECT_EQ(m.handler_depth(), 0);
  EXPECT_TRUE(m.interrupts_enabled());
}

struct PicFixture : ::testing::Test {
  Machine m;
  std::vector<int> taken;
  void SetUp() override {
    for (int irq = 0; irq < 8; ++irq) {
      m.SetVector(static_cast<uint8_t>(8 + irq),
                  m.RegisterHandler("irq", [this, irq](Registers&) { taken.push_back(irq); }));
    }
  }
};

TEST_F(PicFixture, IrqWithoutEndOfInterruptBlocksLowerAndEqualPriority) {
  m.pic().Raise(3);
  In(0x80);
  ASSERT_EQ(taken, std::vector<int>{3});
  m.pic().Raise(3);
  m.pic().Raise(5);
  In(0x80);
  EXPECT_EQ(taken, std::vector<int>{3});  // 3 still in service
  m.pic().Raise(1);
  In(0x80);
  EXPECT_EQ(taken, (std::vector<int>{3, 1}));  // higher priority nests
  Out(0x20, 0x20);                             // EOI ends IRQ 1
  Out(0x20, 0x20);                             // EOI ends IRQ 3; 3 then 5 follow
  EXPECT_EQ(taken, (std::vector<int>{3, 1, 3}));
}

TEST_F(PicFixture, MaskedIrqWaitsUntilUnmasked) {
  Out(0x21, 0x01);
  EXPECT_EQ(In(0x21), 0x01);
  m.pic().Raise(0);
  In(0x80);
  EXPECT_TRUE(taken.empty());
  Out(0x21, 0x00);
  EXPECT_EQ(taken, std::vector<int>{0});
}

TEST_F(PicFixture, CliHoldsInterruptsUntilSti) {
  Cli();
  m.pic().Raise(2);
  In(0x80);
  EXPECT_TRUE(taken.empty());
  Sti();
  EXPECT_EQ(taken, std::vector<int>{2});
}

TEST_F(PicFixture, AnIrqRaisedInsideASoftwareInterruptWaitsForItsReturn) {
  m.SetVector(0x60, m.RegisterHandler("raiser", [this](Registers&) {
    m.pic().Raise(4);
    In(0x80);  // IF is clear inside the handler
    taken.push_back(-1);
  }));
  Registers r;
  Intr(0x60, r);
  EXPECT_EQ(taken, std::vector<int>{-1});
  In(0x80);  // the flags the handler returned with have IF set again
  EXPECT_EQ(taken, (std::vector<int>{-1, 4}));
}

TEST(Scheduler, AnEventArmedEarlierIsSeenByTheNextSafePoint) {
  Machine m;
  std::vector<Nanoseconds> fired;
  const int late = m.scheduler().AddSource([&](Nanoseconds) { fired.push_back(1); });
  const int early = m.scheduler().AddSource([&](Nanoseconds) { fired.push_back(2); });
  m.scheduler().Arm(late, 1'000'000);
  m.SafePoint(100);
  m.scheduler().Arm(early, 200);
  m.SafePoint(100);
  EXPECT_EQ(fired, std::vector<Nanoseconds>{2});
  m.scheduler().Disarm(late);
  m.SafePoint(2'000'000);
  EXPECT_EQ(fired, std::vector<Nanoseconds>{2});
}

TEST(Scheduler, EventsFireAtTheirOwnTimesInsideALongOperation) {
  Machine m;
  std::vector<Nanoseconds> fired;
  const int slot = m.scheduler().AddSource([&](Nanoseconds due) {
    fired.push_back(Machine::Current().now());
    if (fired.size() < 3) Machine::Current().scheduler().Arm(0, due + 1000);
  });
  m.scheduler().Arm(slot, 500);
  m.SafePoint(10'000);
  EXPECT_EQ(fired, (std::vector<Nanoseconds>{500, 1500, 2500}));
  EXPECT_EQ(m.now(), 10'000u);
}

TEST(Scheduler, HaltJumpsToTheNextEvent) {
  Machine m;
  bool fired = false;
  m.scheduler().Arm(m.scheduler().AddSource([&](Nanoseconds) { fired = true; }), 123'456);
  Hlt();
  EXPECT_TRUE(fired);
  EXPECT_EQ(m.now(), 123'456u);
  EXPECT_THROW(Hlt(), MachineFault);  // nothing left to wake the CPU
}

}  // namespace
}  // namespace platform
