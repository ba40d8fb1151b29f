// Key strokes at the edges of the BIOS keyboard tables: Ctrl+PgUp is the last
// word (8400h) the classic int 16h services still return, a lock key held down
// toggles once however often the keyboard repeats its make code, and the
// Pause key's E1h sequence carries a Num Lock make code the BIOS must not take.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"

namespace platform::bios {
namespace {

struct KeyStrokes : ::testing::Test {
  Machine m;
  KeyboardController controller{m};
  Keyboard keyboard{m, controller};

  void Send(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) controller.Send(b);
    while (keyboard.bytes_in_flight() > 0) {
      if (m.scheduler().next_due() == kNever) {
        m.SafePoint(kNsPerMs);
      } else {
        m.Hlt();
      }
    }
  }
  Registers Int16(uint8_t function) {
    Registers r;
    r.set_ah(function);
    Intr(0x16, r);
    return r;
  }
  uint8_t ShiftFlags() { return Int16(0x02).al(); }
};

TEST_F(KeyStrokes, CtrlPageUpReachesTheClassicServices) {
  struct Case {
    const char* what;
    std::vector<uint8_t> codes;
    uint16_t classic;   // int 16h 00h and 01h
    uint16_t enhanced;  // int 16h 10h
  };
  const Case cases[] = {
      {"Ctrl+keypad 9", {0x1D, 0x49, 0xC9, 0x9D}, 0x8400, 0x8400},
      {"Ctrl+grey PgUp", {0x1D, 0xE0, 0x49, 0xE0, 0xC9, 0x9D}, 0x8400, 0x84E0},
  };
  for (const Case& c : cases) {
    Send(c.codes);
    const Registers peek = Int16(0x01);
    EXPECT_FALSE(peek.zero()) << c.what;
    EXPECT_EQ(peek.ax, c.classic) << c.what;
    EXPECT_EQ(Int16(0x00).ax, c.classic) << c.what;
    Send(c.codes);
    EXPECT_EQ(Int16(0x10).ax, c.enhanced) << c.what;
    EXPECT_TRUE(keyboard.buffer_empty()) << c.what;
  }
}

TEST_F(KeyStrokes, TypematicRepeatsOfALockKeyToggleItOnce) {
  struct Case {
    uint8_t make;
    uint8_t flag;  // int 16h 02h: 40h Caps, 20h Num, 10h Scroll Lock
  };
  for (const Case& c : {Case{0x3A, 0x40}, Case{0x45, 0x20}, Case{0x46, 0x10}}) {
    const auto brk = static_cast<uint8_t>(c.make | 0x80);
    Send({c.make, c.make, c.make, brk});
    EXPECT_EQ(ShiftFlags(), c.flag) << "make code " << int{c.make} << " held";
    Send({c.make, c.make, brk});
    EXPECT_EQ(ShiftFlags(), 0) << "make code " << int{c.make} << " held again";
  }
}

TEST_F(KeyStrokes, PauseLeavesNumLockAndCtrlAlone) {
  const std::vector<uint8_t> pause = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  Send(pause);
  EXPECT_EQ(ShiftFlags(), 0);
  EXPECT_EQ(Int16(0x12).ah(), 0) << "no Ctrl or Num Lock held";
  Send({0x45, 0xC5});  // Num Lock on
  Send(pause);
  EXPECT_EQ(ShiftFlags(), 0x20);
  EXPECT_TRUE(keyboard.buffer_empty());
  // The next key is read as usual, keypad 8 as a digit under Num Lock.
  Send({0x48, 0xC8});
  EXPECT_EQ(Int16(0x00).ax, 0x4838);
}

}  // namespace
}  // namespace platform::bios
