// The bus's direct paths as any device may use them: a store into the device's
// cells without a call, and a register written behind a port without one, each
// lent and taken back only by the device the bus routes to.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/core/address_space.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/core/port_bus.h"

namespace platform {
namespace {

// A toy device of 256 four-byte cells at B8000h: a store puts the byte's
// complement into the bytes its select register (port 300h) picks.
struct CellDevice {
  std::vector<uint8_t> cells = std::vector<uint8_t>(256 * 4, 0);
  uint8_t select = 0;
  int calls = 0;  // stores and port writes that reached the device itself
  std::array<uint32_t, 256> masks{};
  std::array<uint32_t, 256> values{};
  CellDevice() {
    for (int i = 0; i < 256; ++i) {
      for (int b = 0; b < 4; ++b) {
        if (i & (1 << b)) masks[i] |= 0xFFu << (8 * b);
      }
      values[i] = static_cast<uint8_t>(~i) * 0x01010101u;
    }
  }
  DirectStore Store() {
    return DirectStore{.cells = cells.data(),
                       .base = 0xB8000,
                       .size = 0x100,
                       .offset_mask = 0xFF,
                       .selector = &select,
                       .masks = masks.data(),
                       .values = values.data()};
  }
  std::array<uint8_t, 4> Cell(int i) const {
    std::array<uint8_t, 4> c;
    std::memcpy(c.data(), &cells[static_cast<size_t>(i) * 4], 4);
    return c;
  }
  static void Write(void* self, uint32_t, uint8_t) { ++static_cast<CellDevice*>(self)->calls; }
  static uint8_t Read(void*, uint32_t) { return 0; }
  static void WritePort(void* self, uint16_t, uint8_t) { ++static_cast<CellDevice*>(self)->calls; }
  static uint8_t ReadPort(void*, uint16_t) { return 0; }
};

constexpr uint16_t kSelectPort = 0x300;

class DirectPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.memory().ConnectVideo(
        VideoMemoryPort{&device_, &CellDevice::Read, &CellDevice::Write});
    machine_.ports().Map(kSelectPort, kSelectPort + 1,
                         PortDevice{&device_, &CellDevice::ReadPort, &CellDevice::WritePort});
  }
  Machine machine_;
  CellDevice device_;
};

TEST_F(DirectPaths, StoresMergeTheValueUnderTheSelectedMask) {
  machine_.memory().SetDirectStore(&device_, device_.Store());
  struct Case {
    uint8_t select;
    uint16_t offset;
    uint8_t value;
    std::array<uint8_t, 4> cell;  // after the store, on cells that held 00h
  } cases[] = {
      {0x0F, 0x0000, 0x00, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x01, 0x0001, 0x0F, {0xF0, 0x00, 0x00, 0x00}},
      {0x0A, 0x0002, 0xFF, {0x00, 0x00, 0x00, 0x00}},
      {0x0C, 0x00FF, 0x80, {0x00, 0x00, 0x7F, 0x7F}},
      {0xF6, 0x0003, 0x55, {0x00, 0xAA, 0xAA, 0x00}},  // the whole selector indexes the masks
  };
  for (const Case& c : cases) {
    device_.select = c.select;
    WriteMem8(FarPtr{0xB800, c.offset}, c.value);
    EXPECT_EQ(device_.Cell(c.offset), c.cell) << "offset " << c.offset;
  }
  WriteMem8(FarPtr{0xB800, 0x100}, 0x00);   // past the device's size: nothing
  WriteMem8(FarPtr{0xB7FF, 0x000F}, 0x00);  // below its base: nothing
  EXPECT_EQ(device_.Cell(0x00), (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(device_.calls, 0);
}

TEST_F(DirectPaths, OnlyTheConnectedDeviceInstallsAndANewConnectionEndsIt) {
  CellDevice other;
  machine_.memory().SetDirectStore(&other, other.Store());
  device_.select = 0x0F;
  WriteMem8(FarPtr{0xB800, 0}, 0x00);
  EXPECT_EQ(device_.calls, 1);  // not installed: the store reached the device
  EXPECT_EQ(other.Cell(0), (std::array<uint8_t, 4>{0, 0, 0, 0}));

  machine_.memory().SetDirectStore(&device_, device_.Store());
  machine_.memory().SetDirectStore(&device_, DirectStore{});  // removed again
  WriteMem8(FarPtr{0xB800, 0}, 0x00);
  EXPECT_EQ(device_.calls, 2);

  machine_.memory().SetDirectStore(&device_, device_.Store());
  machine_.memory().ConnectVideo(VideoMemoryPort{&other, &CellDevice::Read, &CellDevice::Write});
  WriteMem8(FarPtr{0xB800, 0}, 0x00);
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(device_.Cell(0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(DirectPaths, ALentRegisterTakesWritesUntilThePortIsRoutedAnew) {
  CellDevice other;
  PortBus& ports = machine_.ports();
  ports.LendRegister(&other, DirectRegister{kSelectPort, 0x0F, &other.select});
  EXPECT_FALSE(ports.HasDirectRegister(kSelectPort));  // not the device routed there

  ports.LendRegister(&device_, DirectRegister{kSelectPort, 0x0F, &device_.select});
  EXPECT_TRUE(ports.HasDirectRegister(kSelectPort));
  Out(kSelectPort, 0xA5);
  EXPECT_EQ(device_.select, 0x05);  // only the register's bits
  Out(kSelectPort + 1, 0x00);       // the neighbour still reaches the device
  EXPECT_EQ(device_.calls, 1);

  ports.TakeBackRegister(&other);  // not its to take back
  EXPECT_TRUE(ports.HasDirectRegister(kSelectPort));
  ports.Map(kSelectPort, kSelectPort,
            PortDevice{&other, &CellDevice::ReadPort, &CellDevice::WritePort});
  EXPECT_FALSE(ports.HasDirectRegister(kSelectPort));
  Out(kSelectPort, 0x0C);
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(device_.select, 0x05);
}

}  // namespace
}  // namespace platform
