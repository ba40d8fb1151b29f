// The palette that the template and palette_plasma_cycle set, as the screen
// shows it: entry k has red, green and blue each rising from 0 to 63 and
// falling back as k goes round, a third of a turn (85 entries) apart.
#pragma once

#include <cstdint>

#include "tests/demos/gif_demos/demo_run.h"

namespace examples_test {

inline gif_demos::Rgb RainbowEntry(int k) {
  const auto triangle = [](int v) {
    v %= 256;
    return static_cast<uint8_t>(v < 128 ? v / 2 : (255 - v) / 2);
  };
  using gif_demos::Shown;
  return {Shown(triangle(k)), Shown(triangle(k + 85)), Shown(triangle(k + 170))};
}

}  // namespace examples_test
