// Scan-out: the picture the monitor shows, rendered from the adapter's registers
// and video memory (VgaState) only. scanout.cpp holds the frame geometry, the
// colour path and the scan-line walk; scanout_graphics.cpp the character clocks
// of the 256-colour, 16-colour planar and CGA-style modes; scanout_text.cpp the
// text cells (glyphs, blink, cursor, underline).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/vga_state.h"

namespace platform::vga {

struct Frame {
  int width = 0, height = 0;     // displayed pixels x scan lines
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major; reused between frames
};

// Renders the frame the monitor shows. frame_number drives cursor and character blink.
void RenderFrame(const VgaState& state, uint64_t frame_number, Frame& out);

// Equal keys, the same frame: the adapter's generation count (take the state
// from Vga::picture()) and the blink phases the mode draws at frame_number.
uint64_t PictureKey(const VgaState& state, uint64_t frame_number);

// "320x400 256 colours", "640x400 256 colours", "80x25 text", "blank" ...
std::string DescribeMode(const VgaState& state);

}  // namespace platform::vga
