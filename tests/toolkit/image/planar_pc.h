// A fresh emulated PC in a planar 256-colour mode for the image and mouse
// tests, with pattern loading and pixel peeks that go straight to the planes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bus.h"
#include "platform/pc.h"
#include "platform/runtime/heap.h"
#include "tests/support/pc_test.h"
#include "toolkit/colorio.h"
#include "toolkit/modes.h"

namespace toolkit_testing {

// The modes the blocks are tried in: 320 bytes-wide lines, a free size with a
// 360-pixel memory line, and the SuperVGA 640-pixel line.
enum class Mode { k320x200, k360x480, kSuperVga640x400 };

inline const char* ModeName(Mode m) {
  switch (m) {
    case Mode::k320x200:
      return "320x200";
    case Mode::k360x480:
      return "360x480";
    case Mode::kSuperVga640x400:
      return "640x400 SuperVGA";
  }
  return "?";
}

class PlanarPc : public support::PcTest {
 protected:
  void Boot(bool mouse = true, std::string adapter = "svga") {
    Start({.adapter = adapter,
           .mouse = mouse,
           .boot = {.hour = 12, .minute = 34, .second = 56, .hundredths = 78},
           .toolkit = true});
  }
  void Enter(Mode m) {
    switch (m) {
      case Mode::k320x200:
        InitUnchained();
        break;
      case Mode::k360x480:
        InitUnchained();
        SetModeSize(360, 480);
        ASSERT_EQ(ScreenState.LineWidth, 360);
        break;
      case Mode::kSuperVga640x400:
        ASSERT_TRUE(InitSuperVga(0));
        break;
    }
  }
  // Byte offset in each plane of pixel (x, y) of page `page`.
  static uint32_t PlaneOffset(int x, int y, int page = 0) {
    return static_cast<uint32_t>(page) * ScreenState.PageBytes +
           static_cast<uint32_t>(y) * (ScreenState.LineWidth / 4) + static_cast<uint32_t>(x) / 4;
  }
  uint8_t Pixel(int x, int y, int page = 0) {
    return test_pc().PlaneByte(x & 3, PlaneOffset(x, y, page));
  }
  // Pixel (x, y) of a page gets colour f(x, y), loaded without any port write.
  template <typename F>
  void LoadPattern(int page, F f) {
    const int bytes = ScreenState.LineWidth / 4;
    std::vector<uint8_t> line(static_cast<size_t>(bytes));
    for (int y = 0; y < ScreenState.PageHeight; ++y) {
      for (int plane = 0; plane < 4; ++plane) {
        for (int b = 0; b < bytes; ++b) line[b] = f(4 * b + plane, y);
        pc().vga().LoadPlane(plane, PlaneOffset(0, y, page), line);
      }
    }
  }
  // The bytes of a block in conventional memory.
  std::vector<uint8_t> BlockBytes(platform::FarPtr block, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      bytes.push_back(pc().machine().memory().Peek(block.linear() + static_cast<uint32_t>(i)));
    }
    return bytes;
  }
  // A block written into conventional memory: W, H, a count, then the pixels.
  platform::FarPtr MakeBlock(uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels,
                             uint16_t count_field) {
    platform::FarPtr block;
    platform::runtime::GetMem(block, static_cast<uint16_t>(6 + pixels.size()));
    platform::WriteMem16(block, w);
    platform::WriteMem16(block + 2, h);
    platform::WriteMem16(block + 4, count_field);
    for (size_t i = 0; i < pixels.size(); ++i) platform::WriteMem8(block + 6 + i, pixels[i]);
    return block;
  }
  platform::FarPtr NewBlock(uint16_t bytes) {
    platform::FarPtr block;
    platform::runtime::GetMem(block, bytes);
    return block;
  }
};

}  // namespace toolkit_testing
