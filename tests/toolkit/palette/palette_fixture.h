// A PC in BIOS mode 13h (70 Hz, 400 lines) with a recorder in front of the
// DAC ports and Input Status 1: every access is kept with the virtual time,
// the retrace bit, the interrupt flag and the tick count at that moment.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/bus.h"
#include "platform/pc.h"
#include "platform/runtime/heap.h"
#include "tests/support/test_pc.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"

struct PortEvent {
  uint16_t port;
  bool write;
  uint8_t value;
  platform::Nanoseconds time;
  bool in_retrace;
  bool interrupts_enabled;
  uint64_t interrupts_taken;
  uint32_t tick;
  uint32_t max_avail;  // the run time's largest free heap block
  uint32_t polls = 1;  // Input Status 1 reads in a row are kept as one, with the last value
};

// One run of DAC data writes with nothing else on the recorded ports between.
struct Burst {
  size_t first_event;
  std::vector<uint8_t> bytes;
};

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::ResetToolkitUnits();
    for (uint16_t port : {uint16_t{0x3C7}, uint16_t{0x3C8}, uint16_t{0x3C9}, uint16_t{0x3DA}}) {
      forward_[port & 0xFF] = pc.machine().ports().DeviceAt(port);
      pc.machine().ports().Map(port, port, platform::PortDevice{this, &Read, &Write});
    }
  }

  uint8_t Dac(int entry, int component) { return test_pc.Dac(entry, component); }
  // Puts the colours into the DAC without going through the recorder.
  void LoadDac(const RgbPalette& pal) {
    auto& dac = pc.vga().state_for_test().dac;
    for (int i = 0; i < 256; ++i) {
      dac[3 * i] = pal[i].Red;
      dac[3 * i + 1] = pal[i].Green;
      dac[3 * i + 2] = pal[i].Blue;
    }
  }

  std::vector<Burst> Bursts() const {
    std::vector<Burst> bursts;
    bool open = false;
    for (size_t i = 0; i < events.size(); ++i) {
      const PortEvent& e = events[i];
      if (e.port == 0x3C9 && e.write) {
        if (!open) bursts.push_back(Burst{i, {}});
        bursts.back().bytes.push_back(e.value);
        open = true;
      } else {
        open = false;
      }
    }
    return bursts;
  }
  size_t CountWrites(uint16_t port) const {
    size_t n = 0;
    for (const PortEvent& e : events) n += (e.port == port && e.write) ? 1 : 0;
    return n;
  }
  size_t CountReads(uint16_t port) const {
    size_t n = 0;
    for (const PortEvent& e : events) n += (e.port == port && !e.write) ? e.polls : 0;
    return n;
  }

  // The default settings (mirrored console included), BIOS mode 13h set.
  support::TestPc test_pc{{.mirror_stdout = true, .bios_mode = 0x13}};
  platform::Pc& pc = test_pc.pc();
  std::vector<PortEvent> events;

 private:
  PortEvent Note(uint16_t port, bool write, uint8_t value) {
    platform::Machine& m = pc.machine();
    return PortEvent{port,
                     write,
                     value,
                     m.now(),
                     (pc.vga().InputStatus1() & 0x08) != 0,
                     m.interrupts_enabled(),
                     m.interrupts_taken(),
                     TickCount.raw(),
                     platform::runtime::MaxAvail()};
  }
  static uint8_t Read(void* self, uint16_t port) {
    auto* t = static_cast<PaletteTest*>(self);
    const platform::PortDevice& d = t->forward_[port & 0xFF];
    PortEvent e = t->Note(port, false, 0);
    e.value = d.read(d.device, port);
    if (port == 0x3DA && !t->events.empty() && t->events.back().port == 0x3DA) {
      e.polls = t->events.back().polls + 1;
      t->events.back() = e;
    } else {
      t->events.push_back(e);
    }
    return e.value;
  }
  static void Write(void* self, uint16_t port, uint8_t value) {
    auto* t = static_cast<PaletteTest*>(self);
    t->events.push_back(t->Note(port, true, value));
    const platform::PortDevice& d = t->forward_[port & 0xFF];
    d.write(d.device, port, value);
  }

  platform::PortDevice forward_[256];
};
