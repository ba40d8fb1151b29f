/*
 * Checks the int 33h mouse driver from both ends: host motion and button changes go in through the
 * driver object, and the program's view comes out through interrupt calls or an installed event
 * handler. Input is queued and takes effect as machine time passes, so a test installs its
 * handler, feeds input, lets the queue drain and only then looks. The handler records the
 * registers of each call. Ranges, ratios, counters and button states persist between calls within
 * a test.
 */
#include "platform/dos/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/bus.h"
#include "platform/core/machine.h"

namespace platform {
namespace {

// Returns the registers as the interrupt left them. A handler address goes in as offset in dx and
// segment in es.
Registers Int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = es;
  Intr(0x33, r);
  return r;
}

TEST(MouseDriver, WithoutAMouseResetAnswersZero) {
  Machine m;  // UNCHAINED_MOUSE=none: no driver is constructed
  EXPECT_EQ(Int33(0x0000).ax, 0x0000);
}

// A program's event handler that records what the driver passes.
struct MouseFixture : ::testing::Test {
  Machine m;
  MouseDriver mouse{m};
  std::vector<Registers> calls;
  // Must stay below m and calls: members are initialised in order, and this one registers with the
  // machine and appends to the vector.
  FarPtr handler = m.RegisterHandler("event handler", [this](Registers& r) { calls.push_back(r); });

  // Steps time by 1000 ns until the queue is empty. Delivery needs interrupts enabled and the PIC
  // line unmasked, so tests that block either one step time themselves.
  void Settle() {
    while (mouse.events_waiting() > 0) m.SafePoint(1000);
  }
  void Install(uint16_t mask) { Int33(0x000C, 0, mask, handler.ofs, handler.seg); }
};

TEST_F(MouseFixture, ResetReportsTwoButtonsAndCentresThePointer) {
  const Registers r = Int33(0x0000);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  const Registers pos = Int33(0x0003);
  EXPECT_EQ(pos.bx, 0);
  EXPECT_EQ(pos.cx, 320);
  EXPECT_EQ(pos.dx, 100);
}

TEST_F(MouseFixture, ResetTakesTheRangeFromTheVideoMode) {
  struct Case {
    uint8_t mode;
    uint16_t x, y;  // centre of 0-639 and of the mode's vertical range
  };
  // The centre is half the size of the range: 640 / 2 = 320 across, and 200, 350 or 480 lines give
  // 100, 175 or 240.
  const Case cases[] = {{0x13, 320, 100}, {0x03, 320, 100}, {0x10, 320, 175}, {0x12, 320, 240}};
  for (const Case& c : cases) {
    // 40:49 is the BIOS data byte for the current video mode; the test sets it directly instead of
    // switching modes.
    WriteMem8(FarPtr{0x40, 0x49}, c.mode);
    Int33(0x0000);
    const Registers pos = Int33(0x0003);
    EXPECT_EQ(pos.cx, c.x) << "mode " << int{c.mode};
    EXPECT_EQ(pos.dx, c.y) << "mode " << int{c.mode};
  }
}

TEST_F(MouseFixture, ResetClearsTheHandlerAndHidesTheCursor) {
  Install(0x7F);
  Int33(0x0001);
  EXPECT_EQ(mouse.cursor_level(), 0);
  Int33(0x0000);
  EXPECT_EQ(mouse.cursor_level(), -1);
  mouse.Move(4, 4);
  Settle();
  EXPECT_TRUE(calls.empty());
  // Exchanging in an empty handler reads the old one, which the reset must have left as mask 0 and
  // address 0:0.
  const Registers old = Int33(0x0014, 0, 0, 0, 0);
  EXPECT_EQ(old.cx, 0);
  EXPECT_EQ(old.es, 0);
  EXPECT_EQ(old.dx, 0);
}

TEST_F(MouseFixture, ShowAndHideCount) {
  Int33(0x0001);
  Int33(0x0001);  // the counter stops at 0
  EXPECT_EQ(mouse.cursor_level(), 0);
  // Hides are counted without such a stop: from 0 two of them give -2, and one show then gets only
  // to -1.
  Int33(0x0002);
  Int33(0x0002);
  EXPECT_EQ(mouse.cursor_level(), -2);
  Int33(0x0001);
  EXPECT_EQ(mouse.cursor_level(), -1);
}

TEST_F(MouseFixture, HandlerGetsEventBitsButtonsPositionAndMickeys) {
  Install(0x7F);
  mouse.Move(10, 4);
  mouse.Press(0);
  mouse.Press(1);
  mouse.Release(0);
  mouse.Move(-3, 0);
  mouse.Press(2);
  mouse.Release(2);
  Settle();
  // AX is the event bit, BX the buttons now down (1 left, 2 right, 4 middle), CX and DX the
  // position, SI and DI the running mickey totals. Moving 10 and then -3 leaves SI at 7. Each call
  // shows the state at its own event, so the third has BX 3 although button 0 is up again by the
  // end.
  struct Expect {
    uint16_t ax, bx, cx, dx, si, di;
  };
  // From the centre (320, 100): 8 mickeys per 8 pixels across, 16 down.
  const Expect expected[] = {
      {0x01, 0, 330, 102, 10, 4}, {0x02, 1, 330, 102, 10, 4}, {0x08, 3, 330, 102, 10, 4},
      {0x04, 2, 330, 102, 10, 4}, {0x01, 2, 327, 102, 7, 4},  {0x20, 6, 327, 102, 7, 4},
      {0x40, 2, 327, 102, 7, 4},
  };
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t i = 0; i < calls.size(); ++i) {
    const Registers& r = calls[i];
    const Expect& e = expected[i];
    EXPECT_EQ(r.ax, e.ax) << "call " << i;
    EXPECT_EQ(r.bx, e.bx) << "call " << i;
    EXPECT_EQ(r.cx, e.cx) << "call " << i;
    EXPECT_EQ(r.dx, e.dx) << "call " << i;
    EXPECT_EQ(r.si, e.si) << "call " << i;
    EXPECT_EQ(r.di, e.di) << "call " << i;
  }
}

// Bit 0 is motion; button b has press bit 2 << 2b and release bit 4 << 2b, so button 1 uses 08h
// and 10h. Mask 06h therefore covers both changes of button 0 and ignores a press of button 1.
TEST_F(MouseFixture, MaskChoosesWhichEventsCallTheHandler) {
  struct Case {
    uint16_t mask;
    int button;  // -1: a motion
    bool press;
    bool called;
  };
  // In order on one mouse: each press finds the button up, each release down.
  const Case cases[] = {
      {0x01, -1, false, true}, {0x01, 0, true, false},   {0x04, 0, false, true},
      {0x02, 0, true, true},   {0x02, 0, false, false},  {0x08, 1, true, true},
      {0x10, 1, false, true},  {0x06, 1, true, false},   {0x20, 2, true, true},
      {0x40, 2, false, true},  {0x00, -1, false, false},
  };
  for (const Case& c : cases) {
    calls.clear();
    Install(c.mask);
    if (c.button < 0) {
      mouse.Move(1, 1);
    } else if (c.press) {
      mouse.Press(c.button);
    } else {
      mouse.Release(c.button);
    }
    Settle();
    EXPECT_EQ(calls.size(), c.called ? 1u : 0u)
        << "mask " << c.mask << " button " << c.button << " press " << c.press;
  }
}

TEST_F(MouseFixture, EventsWaitForTheInterruptFlagAndThePic) {
  Install(0x01);
  Cli();
  mouse.Move(2, 0);
  m.SafePoint(kNsPerMs);
  EXPECT_TRUE(calls.empty());
  // Setting the flag delivers the waiting event at once, with no further time step.
  Sti();
  EXPECT_EQ(calls.size(), 1u);
  // Masked at the PIC: the same.
  Out(0x21, 0x10);
  mouse.Move(2, 0);
  m.SafePoint(kNsPerMs);
  EXPECT_EQ(calls.size(), 1u);
  Out(0x21, 0x00);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(MouseFixture, ExchangeReturnsTheOldMaskAndHandler) {
  const FarPtr other = m.RegisterHandler("other", [](Registers&) {});
  Install(0x01);
  Registers r = Int33(0x0014, 0, 0x03, other.ofs, other.seg);
  EXPECT_EQ(r.cx, 0x01);
  EXPECT_EQ(r.es, handler.seg);
  EXPECT_EQ(r.dx, handler.ofs);
  r = Int33(0x0014, 0, 0x01, handler.ofs, handler.seg);
  EXPECT_EQ(r.cx, 0x03);
  EXPECT_EQ(r.es, other.seg);
  EXPECT_EQ(r.dx, other.ofs);
  // Only the first handler records calls, so one entry shows that the second exchange really put
  // it back.
  mouse.Move(1, 0);
  Settle();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MouseFixture, RangesClipThePosition) {
  Int33(0x0007, 0, 200, 100);  // given the wrong way round: swapped
  Int33(0x0008, 0, 50, 60);
  // Setting a range moves the pointer into it at once: 320 is cut to 200 and 100 to 60.
  Registers pos = Int33(0x0003);
  EXPECT_EQ(pos.cx, 200);
  EXPECT_EQ(pos.dx, 60);
  mouse.Move(-1000, -1000);
  Settle();
  pos = Int33(0x0003);
  EXPECT_EQ(pos.cx, 100);
  EXPECT_EQ(pos.dx, 50);
  // The coordinate is signed. Taken as 65535 it would be clipped to 60 instead of 50.
  Int33(0x0004, 0, 150, 0xFFFF);  // -1: clipped to the top
  pos = Int33(0x0003);
  EXPECT_EQ(pos.cx, 150);
  EXPECT_EQ(pos.dx, 50);
}

TEST_F(MouseFixture, MickeyRatioAndMotionCounters) {
  struct Case {
    uint16_t ratio_x, ratio_y;  // mickeys per 8 pixels
    int dx, dy;
    int moved_x, moved_y;
  };
  // Pixels are mickeys * 8 / ratio: 32 at ratio 16 gives 16, and 5 at ratio 4 gives 10.
  const Case cases[] = {
      {8, 16, 16, 32, 16, 16},  // the reset defaults
      {16, 16, 16, 16, 8, 8},
      {4, 8, 5, -5, 10, -5},
  };
  for (const Case& c : cases) {
    Int33(0x0000);
    Int33(0x000F, 0, c.ratio_x, c.ratio_y);
    // Read once to empty the counters, so that the later reading holds this row's motion alone.
    Int33(0x000B);
    mouse.Move(c.dx, c.dy);
    Settle();
    const Registers pos = Int33(0x0003);
    EXPECT_EQ(pos.cx, 320 + c.moved_x) << "ratio " << c.ratio_x << "/" << c.ratio_y;
    EXPECT_EQ(pos.dx, 100 + c.moved_y) << "ratio " << c.ratio_x << "/" << c.ratio_y;
    const Registers motion = Int33(0x000B);
    // The counters hold raw mickeys, untouched by the ratio, and are signed: -5 comes back as
    // FFFBh.
    EXPECT_EQ(static_cast<int16_t>(motion.cx), c.dx);
    EXPECT_EQ(static_cast<int16_t>(motion.dx), c.dy);
    const Registers again = Int33(0x000B);  // reading resets them
    EXPECT_EQ(again.cx, 0);
    EXPECT_EQ(again.dx, 0);
  }
}

TEST_F(MouseFixture, MotionAtTheEdgeStillReportsMickeys) {
  Install(0x01);
  mouse.Move(1000, 0);
  mouse.Move(5, 0);
  Settle();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].cx, 639);
  // The pointer stops at 639, but the mickeys go on adding up, 1000 + 5, and the second move is
  // reported although the position did not change.
  EXPECT_EQ(calls[1].si, 1005);
}

TEST_F(MouseFixture, ButtonPressAndReleaseCounts) {
  mouse.Press(1);
  mouse.Release(1);
  mouse.Press(1);
  Settle();
  Registers r = Int33(0x0005, 1);
  EXPECT_EQ(r.ax, 2);  // right button down
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 320);
  // The first query cleared the press count. Releases are counted apart, so the one release is
  // still there for function 06h.
  r = Int33(0x0005, 1);
  EXPECT_EQ(r.bx, 0);
  r = Int33(0x0006, 1);
  EXPECT_EQ(r.bx, 1);
}

}  // namespace
}  // namespace platform
