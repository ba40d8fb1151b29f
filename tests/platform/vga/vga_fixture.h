// A fresh machine with one adapter, and register writes as a program makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/vga/profile.h"
#include "platform/vga/vga.h"
#include "tests/support/builders.h"

namespace platform::vga {

// Register sets of one BIOS mode, as the published IBM VGA tables give them.
using ModeRegisters = support::StandardMode;
inline constexpr const ModeRegisters& kMode13 = support::kStandardMode13;
inline constexpr const ModeRegisters& kMode03 = support::kStandardMode03;

class VgaTest : public ::testing::Test {
 protected:
  void Attach(const std::string& profile_name) {
    vga_.reset();
    const auto profile = FindAdapterProfile(profile_name);
    ASSERT_TRUE(profile.has_value()) << profile_name;
    vga_ = std::make_unique<Vga>(machine_, *profile);
  }
  void SetUp() override { Attach("vga"); }
  void TearDown() override { vga_.reset(); }

  Vga& vga() { return *vga_; }

  static void Seq(uint8_t index, uint8_t value) { OutW(0x3C4, index | value << 8); }
  static void Gc(uint8_t index, uint8_t value) { OutW(0x3CE, index | value << 8); }
  static void Crtc(uint8_t index, uint8_t value) { OutW(0x3D4, index | value << 8); }
  static uint8_t ReadSeq(uint8_t index) {
    Out(0x3C4, index);
    return In(0x3C5);
  }
  static uint8_t ReadGc(uint8_t index) {
    Out(0x3CE, index);
    return In(0x3CF);
  }
  static uint8_t ReadCrtc(uint8_t index) {
    Out(0x3D4, index);
    return In(0x3D5);
  }
  // Index with bit 5 set so the display keeps the palette; 00h-0Fh need it clear.
  static void Attr(uint8_t index, uint8_t value) {
    In(0x3DA);
    Out(0x3C0, index);
    Out(0x3C0, value);
  }

  // Programs every register of a mode the way a BIOS mode set does.
  static void SetMode(const ModeRegisters& mode) {
    Seq(0x00, 0x01);  // synchronous reset while the clock changes
    Out(0x3C2, mode.misc);
    for (uint8_t i = 1; i < 5; ++i) Seq(i, mode.seq[i]);
    Seq(0x00, mode.seq[0]);
    Crtc(0x11, mode.crtc[0x11] & 0x7F);  // lift the write protection first
    for (uint8_t i = 0; i < 25; ++i) Crtc(i, mode.crtc[i]);
    for (uint8_t i = 0; i < 9; ++i) Gc(i, mode.gc[i]);
    for (uint8_t i = 0; i < 21; ++i) Attr(i, mode.attr[i]);
    In(0x3DA);
    Out(0x3C0, 0x20);  // palette back to the display
  }

  Machine machine_;
  std::unique_ptr<Vga> vga_;
};

// A fixture made by hand inside a test: a fresh machine and adapter for each
// object, for runs to compare side by side (one alive at a time: the newest
// machine is the current one).
class FreshVga : public VgaTest {
 public:
  FreshVga() { SetUp(); }
  ~FreshVga() override { TearDown(); }
  void TestBody() override {}

 protected:
  // Runs `on_tick` every `period` from now (never for 0), as a timer would.
  void Tick(Nanoseconds period, std::function<void()> on_tick) {
    if (period == 0) return;
    Scheduler& scheduler = machine_.scheduler();
    const int slot = scheduler.AddSource([this, period, on_tick](Nanoseconds due) {
      on_tick();
      machine_.scheduler().Arm(tick_slot_, due + period);
    });
    tick_slot_ = slot;
    scheduler.Arm(slot, machine_.now() + period);
  }

 private:
  int tick_slot_ = -1;
};

// Segment A000h, where a program reaches video memory.
inline FarPtr VideoAt(uint32_t linear) {
  return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

}  // namespace platform::vga
