#include "platform/bgi/svga256/screen.h"

#include <cstdlib>

namespace platform::bgi::svga256 {
namespace {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint16_t kVesaWindowControl = 0x4F05;

uint32_t Linear(const Screen& s, int32_t x, int32_t y) {
  return static_cast<uint32_t>(y) * s.bytes_per_line + static_cast<uint32_t>(x);
}

}  // namespace

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

bool Inside(const Screen& s, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

void SetBank(Screen& s, int32_t bank) {
  Registers r;
  r.ax = kVesaWindowControl;
  r.bx = 0x0000;  // BH 00h: set the position; BL 00h: window A
  r.dx = static_cast<uint16_t>(bank * s.granules_per_window);
  s.bus->intr(kVideoBios, r);
  s.bank = bank;
}

FarPtr Locate(Screen& s, uint32_t linear) {
  if (!s.banked) return FarPtr{s.segment, static_cast<uint16_t>(linear)};
  const auto bank = static_cast<int32_t>(linear / s.window_bytes);
  if (bank != s.bank) SetBank(s, bank);
  return FarPtr{s.segment, static_cast<uint16_t>(linear % s.window_bytes)};
}

void Clear(Screen& s, uint8_t colour) {
  const uint32_t total = uint32_t{s.bytes_per_line} * s.height;
  for (uint32_t at = 0; at < total;) {
    const uint32_t in_window = s.window_bytes - at % s.window_bytes;
    const uint32_t count = total - at < in_window ? total - at : in_window;
    s.bus->fill_mem8(Locate(s, at), count, colour);
    at += count;
  }
}

void WritePixel(Screen& s, int32_t x, int32_t y, uint8_t colour) {
  if (!Inside(s, x, y)) return;
  s.bus->write_mem8(Locate(s, Linear(s, x, y)), colour);
}

uint8_t ReadPixel(Screen& s, int32_t x, int32_t y) {
  if (!Inside(s, x, y)) return 0;
  return s.bus->read_mem8(Locate(s, Linear(s, x, y)));
}

void WriteRun(Screen& s, int32_t x1, int32_t x2, int32_t y, uint8_t colour) {
  uint32_t at = Linear(s, x1, y);
  uint32_t left = static_cast<uint32_t>(x2 - x1 + 1);
  while (left > 0) {
    const uint32_t in_window = s.window_bytes - at % s.window_bytes;
    const uint32_t count = left < in_window ? left : in_window;
    s.bus->fill_mem8(Locate(s, at), count, colour);
    at += count;
    left -= count;
  }
}

void DrawLine(Screen& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  // Bresenham: step along the major axis, the error term decides the minor steps.
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1;
  const int32_t sy = y1 < y2 ? 1 : -1;
  int32_t x = x1, y = y1;
  if (dx >= dy) {
    int32_t error = 2 * dy - dx;
    for (int32_t i = 0; i <= dx; ++i) {
      WritePixel(s, x, y, colour);
      if (error > 0) {
        y += sy;
        error -= 2 * dx;
      }
      error += 2 * dy;
      x += sx;
    }
  } else {
    int32_t error = 2 * dx - dy;
    for (int32_t i = 0; i <= dy; ++i) {
      WritePixel(s, x, y, colour);
      if (error > 0) {
        x += sx;
        error -= 2 * dy;
      }
      error += 2 * dx;
      y += sy;
    }
  }
}

}  // namespace platform::bgi::svga256
