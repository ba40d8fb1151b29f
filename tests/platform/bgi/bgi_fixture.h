// A PC with the BGI library and the SVGA256 driver file from the build's bin
// directory, and a recorder of the driver's VESA window calls: int 10h is
// hooked by a handler that notes every AX=4F05h call and chains to the BIOS
// by its far address.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi/graph.h"
#include "platform/pc.h"
#include "tests/support/test_pc.h"

namespace platform::bgi::testing {

struct WindowCall {
  uint8_t bh;   // 00h set, 01h get
  uint16_t dx;  // position, in granules
};

inline support::TestPcOptions ConfigFor(const char* adapter) {
  return {.adapter = adapter, .mouse = false};
}

class BgiTest : public ::testing::Test {
 protected:
  explicit BgiTest(const char* adapter = "svga") : test_pc_(ConfigFor(adapter)) {
    Machine& m = pc_.machine();
    bios_ = m.GetVector(0x10);
    m.SetVector(0x10, m.RegisterHandler("window call recorder", [this](Registers& r) {
      if (r.ax == 0x4F05) calls_.push_back({r.bh(), r.dx});
      pc_.machine().CallFar(bios_, r);
    }));
  }
  ~BgiTest() override {
    CloseGraph();
    GraphResult();
  }

  // InitGraph on the driver file in the bin directory; the result of GraphResult.
  int16_t Start(int16_t mode, const std::string& path = UNCHAINED_BIN_DIR) {
    int16_t driver = InstallUserDriver("SVGA256", nullptr);
    InitGraph(driver, mode, path);
    return GraphResult();
  }

  // The positions of the 4F05h "set window A" calls since the last Forget().
  std::vector<uint16_t> Sets() const {
    std::vector<uint16_t> sets;
    for (const WindowCall& c : calls_) {
      if (c.bh == 0) sets.push_back(c.dx);
    }
    return sets;
  }
  void Forget() { calls_.clear(); }

  // A byte of the packed frame: chain-4 with the linear layout of the board.
  uint8_t FrameByte(uint32_t linear) {
    return pc_.vga().PeekPlane(static_cast<int>(linear & 3), linear >> 2);
  }

  support::TestPc test_pc_;
  Pc& pc_ = test_pc_.pc();
  FarPtr bios_;
  std::vector<WindowCall> calls_;
};

// Where an x-major Bresenham line from (0, 0) with slope dy/dx (0 <= dy <= dx)
// puts its pixel in column i: the nearest row, halves rounded down.
inline int32_t LineRow(int32_t i, int32_t dx, int32_t dy) {
  return (2 * i * dy + dx - 1) / (2 * dx);
}

}  // namespace platform::bgi::testing
