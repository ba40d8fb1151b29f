#include "tests/support/test_pc.h"

#include <stdexcept>
#include <string>

#include "platform/core/bus.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/gif.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"
#include "toolkit/mouse.h"
#include "toolkit/timer.h"

namespace support {
namespace {

platform::PcConfig ConfigOf(const TestPcOptions& options) {
  const auto profile = platform::vga::FindAdapterProfile(options.adapter);
  if (!profile) throw std::invalid_argument("no adapter profile " + std::string(options.adapter));
  platform::PcConfig config;
  config.adapter = *profile;
  config.mouse = options.mouse;
  config.boot = options.boot;
  config.current_directory = options.current_directory;
  config.runtime.heap_kb = options.heap_kb;
  config.runtime.mirror_stdout = options.mirror_stdout;
  return config;
}

}  // namespace

void ResetToolkitUnits() {
  // modes: the working timing entry starts as the 400-line one.
  ScreenState = ScreenStateRecord{};
  VerticalTimings[5] = VerticalTimings[1];
  // draw
  FontPointer = platform::FarPtr{0, 0};
  FillQueueSize = 16383;
  // gif and memory
  InputBufferSize = 64000;
  InputError = 0;
  HeapReserve = 256;
  // mouse: raw stores, so that no PC needs to be there and no time passes.
  MousePresent = 0;
  PointerColor = 15;
  PointerStyle = 0;
  PointerShape = platform::FarPtr{};
  PointerBackground = platform::FarPtr{};
  for (platform::Shared<uint16_t>* v :
       {&PointerX, &PointerY, &MickeyX, &MickeyY, &MickeyOriginX, &MickeyOriginY}) {
    v->set_raw(0);
  }
  MouseRatioX.set_raw(1024);
  MouseRatioY.set_raw(1024);
  PointerVisible.set_raw(0);
  // timer
  TickCount.set_raw(0);
  TimerInstalled = false;
  OldTimerVector = platform::FarPtr{};
  SavedExitProc = nullptr;
  BiosDivisor = 0;
  TimerDivisor = 0;
  ChainAccumulator = 0;
}

TestPc::TestPc(const TestPcOptions& options) {
  if (options.toolkit) ResetToolkitUnits();
  pc_ = std::make_unique<platform::Pc>(ConfigOf(options));
  if (options.bios_mode) {
    platform::Registers r;
    r.ax = *options.bios_mode;
    platform::Intr(0x10, r);
  }
  if (options.toolkit) {
    InitColorIo();
    InitModes();
    if (options.unchained) InitUnchained();
  }
}

uint16_t TestPc::VerticalTotal() const {
  return static_cast<uint16_t>(Crtc(0x06) | ((Crtc(0x07) & 0x01) << 8) |
                               ((Crtc(0x07) & 0x20) << 4));
}
uint16_t TestPc::RetraceStart() const {
  return static_cast<uint16_t>(Crtc(0x10) | ((Crtc(0x07) & 0x04) << 6) |
                               ((Crtc(0x07) & 0x80) << 2));
}
uint16_t TestPc::DisplayEnd() const {
  return static_cast<uint16_t>(Crtc(0x12) | ((Crtc(0x07) & 0x02) << 7) |
                               ((Crtc(0x07) & 0x40) << 3));
}
uint16_t TestPc::BlankStart() const {
  return static_cast<uint16_t>(Crtc(0x15) | ((Crtc(0x07) & 0x08) << 5) |
                               ((Crtc(0x09) & 0x20) << 4));
}
uint16_t TestPc::StartAddress() const {
  return static_cast<uint16_t>((Crtc(0x0C) << 8) | Crtc(0x0D));
}

uint8_t TestPc::PlaneByte(int plane, uint32_t offset) const {
  return pc_->vga().PeekPlane(plane, offset);
}

uint8_t TestPc::UnchainedPixel(int x, int y, uint32_t base, int line_width) const {
  return PlaneByte(x & 3, base + static_cast<uint32_t>(y) * static_cast<uint32_t>(line_width / 4) +
                              static_cast<uint32_t>(x / 4));
}

uint8_t TestPc::ActivePixel(int x, int y) const {
  const uint32_t base = static_cast<uint32_t>(ScreenState.ActiveSegment - 0xA000) * 16;
  return UnchainedPixel(x, y, base, ScreenState.LineWidth);
}

platform::vga::Frame TestPc::Render() const {
  platform::vga::Frame frame;
  platform::vga::RenderFrame(state(), 0, frame);
  return frame;
}

std::string TestPc::TextRow(int row, int length) const {
  std::string s;
  for (int col = 0; col < length; ++col) {
    s += static_cast<char>(PlaneByte(0, static_cast<uint32_t>(2 * (row * 80 + col))));
  }
  return s;
}

}  // namespace support
