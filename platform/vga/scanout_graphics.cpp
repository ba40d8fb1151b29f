// The character clocks of the graphics modes: four plane bytes per address.
#include <cstring>

#include "platform/vga/scanout_internal.h"

namespace platform::vga::scanout {

void FetchColour256(const VgaState& state, const Geometry& g, uint32_t row_start,
                    LineBuffer& line) {
  const uint8_t* vram = state.vram.data();
  uint8_t* out = line.data();
  uint32_t n = row_start;
  // Planes 0-3 of one address are four pixels, plane 0 leftmost; the SuperVGA's wide
  // setting takes a second address in the same character clock.
  const int fetches = (g.chars + 1) * (g.wide ? 2 : 1);
  for (int i = 0; i < fetches; ++i, ++n, out += 4) {
    std::memcpy(out, vram + PlaneIndex(MemoryAddress(n, g), g), 4);
  }
}

void FetchPlanar16(const VgaState& state, const Geometry& g, uint32_t row_start,
                   LineBuffer& line) {
  const uint8_t* vram = state.vram.data();
  uint8_t* out = line.data();
  uint32_t n = row_start;
  for (int i = 0; i <= g.chars; ++i, ++n) {
    const uint8_t* planes = vram + PlaneIndex(MemoryAddress(n, g), g);
    // Each plane gives one bit of the colour; the byte's bit 7 is the leftmost dot.
    for (int bit = 7; bit >= 0; --bit) {
      *out++ = static_cast<uint8_t>(((planes[0] >> bit) & 1) | (((planes[1] >> bit) & 1) << 1) |
                                    (((planes[2] >> bit) & 1) << 2) |
                                    (((planes[3] >> bit) & 1) << 3));
    }
    if (g.dots == 9) *out++ = 0;
  }
}

}  // namespace platform::vga::scanout
