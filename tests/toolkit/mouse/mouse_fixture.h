// What the pointer tests share: the built-in arrow's shape, the page pattern
// and motion delivered through the driver. Boot puts the unit's globals back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/toolkit/image/planar_pc.h"
#include "toolkit/mouse.h"

namespace toolkit_testing {

// The built-in arrow, 1 where the pointer has a pixel.
inline constexpr uint8_t kArrow[8][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1},
                                         {1, 1, 1, 0}, {1, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}};

inline uint8_t Pattern(int x, int y) {
  return static_cast<uint8_t>(0x40 + ((x * 5 + y * 3) & 0x3F));
}

class MouseFixture : public PlanarPc {
 protected:
  // Motion in mickeys, delivered through the driver's interrupt.
  void Move(int dx, int dy) {
    pc().mouse()->Move(dx, dy);
    Deliver();
  }
  void Deliver() {
    for (int i = 0; i < 1000 && pc().mouse()->events_waiting() > 0; ++i) {
      pc().machine().SafePoint(1000);
    }
    ASSERT_EQ(pc().mouse()->events_waiting(), 0u);
  }
  // The pointer's position as the unit reports it.
  uint16_t X() {
    uint16_t x, y;
    GetMousePos(x, y);
    return x;
  }
  uint16_t Y() {
    uint16_t x, y;
    GetMousePos(x, y);
    return y;
  }
};

}  // namespace toolkit_testing
