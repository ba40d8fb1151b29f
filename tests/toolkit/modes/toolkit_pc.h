// A fresh emulated PC for toolkit tests, the unit globals put back to their
// program-start values, and helpers that read what the adapter holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/vga/scanout.h"
#include "tests/support/pc_test.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

namespace toolkit_testing {

class ToolkitPc : public support::PcTest {
 protected:
  // Builds the PC with the given adapter profile and runs the colorio and
  // modes initialisations, as every program does first.
  void Boot(std::string_view adapter = "svga", uint32_t heap_kb = 0) {
    Start({.adapter = adapter, .heap_kb = heap_kb, .toolkit = true});
  }

  const platform::vga::VgaState& vga() { return test_pc().state(); }
  uint8_t Crtc(int index) { return test_pc().Crtc(index); }
  uint8_t Seq(int index) { return test_pc().Seq(index); }
  uint8_t Gc(int index) { return test_pc().Gc(index); }

  // The 10-bit vertical values as the CRTC holds them, overflow bits included.
  uint16_t VerticalTotal() { return test_pc().VerticalTotal(); }
  uint16_t RetraceStart() { return test_pc().RetraceStart(); }
  uint16_t DisplayEnd() { return test_pc().DisplayEnd(); }
  uint16_t BlankStart() { return test_pc().BlankStart(); }
  uint16_t StartAddress() { return test_pc().StartAddress(); }

  // Pixel (x, y) of page `page` straight from the planes, for a line of `line_width` pixels.
  uint8_t PlanePixel(int x, int y, uint32_t page_bytes, int page, int line_width) {
    return test_pc().UnchainedPixel(x, y, static_cast<uint32_t>(page) * page_bytes, line_width);
  }
  uint8_t ActivePixel(int x, int y) { return test_pc().ActivePixel(x, y); }

  platform::vga::Frame Render() { return test_pc().Render(); }
};

// The VGA's default colours 0-15 (the EGA set): 6-bit components 0, 21, 42, 63,
// shown as 00h, 55h, AAh, FFh.
inline uint32_t DefaultColour(uint8_t index) {
  static constexpr uint8_t kRgb[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  auto expand = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return (expand(kRgb[index][0]) << 16) | (expand(kRgb[index][1]) << 8) | expand(kRgb[index][2]);
}

}  // namespace toolkit_testing
