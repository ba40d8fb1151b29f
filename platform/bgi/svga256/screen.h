// The SVGA256 driver's view of the screen: a packed-pixel frame of one byte
// per pixel, seen through a window at A000h that the VESA BIOS moves over the
// board's memory (int 10h 4F05h). The window is moved only when an access
// falls outside the part of memory it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bgi/driver_interface.h"

namespace platform::bgi::svga256 {

struct Screen {
  const BusCalls* bus = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bytes_per_line = 0;
  uint16_t segment = 0xA000;
  bool banked = false;  // false: the whole frame fits the window (mode 13h)
  uint32_t window_bytes = 0x10000;
  uint16_t granules_per_window = 1;  // window position units (granularity) in one window
  int32_t bank = -1;                 // window now shown, in windows; -1 when not known
  FarPtr work;                       // the library's memory for BIOS blocks and fill seeds
  uint16_t work_size = 0;
  std::vector<uint8_t> visited;  // one bit per pixel, for the flood fill
};

// The driver's one screen (the driver drives one board).
Screen& TheScreen();

bool Inside(const Screen& s, int32_t x, int32_t y);
// Moves the window so that it shows `bank` (4F05h, window A).
void SetBank(Screen& s, int32_t bank);
// The window address of frame byte `linear`, moving the window when needed.
FarPtr Locate(Screen& s, uint32_t linear);

void Clear(Screen& s, uint8_t colour);
void WritePixel(Screen& s, int32_t x, int32_t y, uint8_t colour);
uint8_t ReadPixel(Screen& s, int32_t x, int32_t y);
// A row of pixels x1..x2 (x1 <= x2, both inside) in one colour.
void WriteRun(Screen& s, int32_t x1, int32_t x2, int32_t y, uint8_t colour);
void DrawLine(Screen& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
int16_t FloodFill(Screen& s, int32_t x, int32_t y, uint8_t border, uint8_t colour,
                  const FillPattern& pattern);

}  // namespace platform::bgi::svga256
