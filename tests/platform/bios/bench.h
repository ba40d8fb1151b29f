// A machine with the fake adapter and the video BIOS of one profile.
#pragma once

#include <memory>
#include <string>

#include "fake_adapter.h"
#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"

namespace platform::bios::testing {

struct Bench {
  explicit Bench(const std::string& profile_name = "svga")
      : profile(*vga::FindAdapterProfile(profile_name)),
        adapter(machine),
        bios(machine, profile, adapter.memory()) {}

  Registers Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    Intr(0x10, r);
    return r;
  }
  uint8_t Bda(uint16_t offset) { return Bda8(machine, offset); }
  uint16_t BdaWord(uint16_t offset) { return Bda16(machine, offset); }
  uint8_t Ram(FarPtr at) { return machine.memory().Peek(at.linear()); }
  uint16_t RamWord(FarPtr at) { return static_cast<uint16_t>(Ram(at) | (Ram(at + 1) << 8)); }
  // The text cell (character, attribute) at row, column of page 0 of B800h.
  uint16_t Cell(int row, int col) {
    const uint32_t at = 0x18000 + (row * 80 + col) * 2;
    return static_cast<uint16_t>(adapter.window[at] | (adapter.window[at + 1] << 8));
  }

  Machine machine;
  vga::AdapterProfile profile;
  FakeAdapter adapter;
  VideoBios bios;
};

}  // namespace platform::bios::testing
