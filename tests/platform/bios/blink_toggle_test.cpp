// Int 10h AX=1003h: BL 0 gives the text attribute's bit 7 to background
// intensity, BL 1 to blinking, by Attribute Mode Control (10h) bit 3 alone.
#include <gtest/gtest.h>

#include "platform/core/bus.h"
#include "tests/support/test_pc.h"

namespace platform::bios {
namespace {

TEST(BlinkToggle, SetsOrClearsAttributeModeBitThreeOnly) {
  struct Case {
    uint8_t mode;
    uint8_t bl;
    uint8_t mode_control;  // Attribute 10h afterwards
  };
  // The mode tables' 10h: 0Ch for mode 03h (blink on, 9-dot line graphics), 41h for 13h.
  const Case cases[] = {
      {0x03, 0, 0x04},
      {0x03, 1, 0x0C},
      {0x13, 1, 0x49},
      {0x13, 0, 0x41},
  };
  for (const Case& c : cases) {
    support::TestPc pc({.mouse = false, .bios_mode = c.mode});
    ASSERT_EQ(pc.state().attr[0x10], c.mode == 0x03 ? 0x0C : 0x41);
    for (int twice = 0; twice < 2; ++twice) {  // a second call leaves it as it is
      Registers r;
      r.ax = 0x1003;
      r.bx = c.bl;
      Intr(0x10, r);
      EXPECT_EQ(pc.state().attr[0x10], c.mode_control)
          << "mode " << int{c.mode} << " BL " << int{c.bl} << " call " << twice + 1;
      EXPECT_EQ(pc.state().attr_index & 0x20, 0x20) << "the screen stays on";
    }
  }
}

}  // namespace
}  // namespace platform::bios
