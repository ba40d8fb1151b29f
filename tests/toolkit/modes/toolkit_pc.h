// A fresh emulated PC for toolkit tests, the unit globals put back to their
// program-start values, and helpers that read what the adapter holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/vga/scanout.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

namespace toolkit_testing {

class ToolkitPc : public ::testing::Test {
 protected:
  // Builds the PC with the given adapter profile and runs the colorio and
  // modes initialisations, as every program does first.
  void Boot(std::string_view adapter = "svga", uint32_t heap_kb = 0) {
    pc_.reset();
    ScreenState = ScreenStateRecord{};
    VerticalTimings[5] = VerticalTimings[1];
    FontPointer = platform::FarPtr{0, 0};
    FillQueueSize = 16383;
    platform::PcConfig config;
    config.adapter = *platform::vga::FindAdapterProfile(adapter);
    config.runtime.mirror_stdout = false;
    config.runtime.heap_kb = heap_kb;
    pc_ = std::make_unique<platform::Pc>(config);
    InitColorIo();
    InitModes();
  }
  void TearDown() override { pc_.reset(); }

  platform::Pc& pc() { return *pc_; }
  const platform::vga::VgaState& vga() { return pc_->vga().state(); }
  uint8_t Crtc(int index) { return vga().crtc[index]; }
  uint8_t Seq(int index) { return vga().seq[index]; }
  uint8_t Gc(int index) { return vga().gc[index]; }

  // The 10-bit vertical values as the CRTC holds them, overflow bits included.
  uint16_t VerticalTotal() {
    return static_cast<uint16_t>(Crtc(0x06) | ((Crtc(0x07) & 0x01) << 8) |
                                 ((Crtc(0x07) & 0x20) << 4));
  }
  uint16_t RetraceStart() {
    return static_cast<uint16_t>(Crtc(0x10) | ((Crtc(0x07) & 0x04) << 6) |
                                 ((Crtc(0x07) & 0x80) << 2));
  }
  uint16_t DisplayEnd() {
    return static_cast<uint16_t>(Crtc(0x12) | ((Crtc(0x07) & 0x02) << 7) |
                                 ((Crtc(0x07) & 0x40) << 3));
  }
  uint16_t BlankStart() {
    return static_cast<uint16_t>(Crtc(0x15) | ((Crtc(0x07) & 0x08) << 5) |
                                 ((Crtc(0x09) & 0x20) << 4));
  }
  uint16_t StartAddress() { return static_cast<uint16_t>((Crtc(0x0C) << 8) | Crtc(0x0D)); }

  // Pixel (x, y) of page `page` straight from the planes, for a line of `line_width` pixels.
  uint8_t PlanePixel(int x, int y, uint32_t page_bytes, int page, int line_width) {
    const uint32_t offset = page * page_bytes + static_cast<uint32_t>(y) * (line_width / 4) + x / 4;
    return pc_->vga().PeekPlane(x & 3, offset);
  }
  uint8_t ActivePixel(int x, int y) {
    const uint32_t base = static_cast<uint32_t>(ScreenState.ActiveSegment - 0xA000) * 16;
    return pc_->vga().PeekPlane(
        x & 3, base + static_cast<uint32_t>(y) * (ScreenState.LineWidth / 4) + x / 4);
  }

  platform::vga::Frame Render() {
    platform::vga::Frame f;
    platform::vga::RenderFrame(vga(), 0, f);
    return f;
  }

 private:
  std::unique_ptr<platform::Pc> pc_;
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
