// The character clocks of the graphics modes: four plane bytes per address.
#include <cstring>

#include "platform/vga/scanout_internal.h"

namespace platform::vga::scanout {

void FetchColour256(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
                    LineBuffer& line) {
  const uint8_t* vram = state.vram.data();
  uint8_t* out = line.data();
  uint32_t n = row_start;
  // Planes 0-3 of one address are four pixels, plane 0 leftmost; the SuperVGA's wide
  // setting takes a second address in the same character clock.
  const int fetches = (g.chars + 1) * (g.wide ? 2 : 1);
  for (int i = 0; i < fetches; ++i, ++n, out += 4) {
    std::memcpy(out, vram + PlaneIndex(MemoryAddress(n, row_scan, g), g), 4);
  }
}

void FetchPlanar16(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
                   LineBuffer& line) {
  const uint8_t* vram = state.vram.data();
  uint8_t* out = line.data();
  uint32_t n = row_start;
  for (int i = 0; i <= g.chars; ++i, ++n) {
    const uint8_t* planes = vram + PlaneIndex(MemoryAddress(n, row_scan, g), g);
    if (g.interleaved) {
      // Two bits a pixel, high bit first: planes 0 and 2 give the first four
      // pixels (colour bits 0-1 and 2-3), planes 1 and 3 the next four.
      for (int pair = 0; pair < 2; ++pair) {
        for (int shift = 6; shift >= 0; shift -= 2) {
          *out++ = static_cast<uint8_t>(((planes[pair] >> shift) & 3) |
                                        (((planes[pair + 2] >> shift) & 3) << 2));
        }
      }
    } else {
      // Each plane gives one bit of the colour; the byte's bit 7 is the leftmost dot.
      for (int bit = 7; bit >= 0; --bit) {
        *out++ =
            static_cast<uint8_t>(((planes[0] >> bit) & 1) | (((planes[1] >> bit) & 1) << 1) |
                                 (((planes[2] >> bit) & 1) << 2) | (((planes[3] >> bit) & 1) << 3));
      }
    }
    if (g.dots == 9) *out++ = 0;
  }
}

}  // namespace platform::vga::scanout
