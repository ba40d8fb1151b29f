// Host reads and writes the IBM VGA's data path leaves little room for: write
// mode 1 stores the latches whole whatever the bit mask and function, and in
// odd/even reads Read Map Select only picks the pair of planes (00b/01b maps
// 0-1, 10b/11b maps 2-3) while address bit 0 picks the plane of the pair.
#include <array>
#include <cstdint>

#include "vga_fixture.h"

namespace platform::vga {
namespace {

class HostAccessTest : public VgaTest {
 protected:
  void SetUp() override {
    VgaTest::SetUp();
    SetMode(kMode13);
  }
  void LoadCell(uint32_t offset, const std::array<uint8_t, 4>& planes) {
    for (int p = 0; p < 4; ++p) vga().LoadPlane(p, offset, std::span(&planes[p], 1));
  }
  std::array<uint8_t, 4> Cell(uint32_t offset) {
    std::array<uint8_t, 4> planes{};
    for (int p = 0; p < 4; ++p) planes[p] = vga().PeekPlane(p, offset);
    return planes;
  }
};

TEST_F(HostAccessTest, WriteModeOneStoresTheLatchesWhole) {
  constexpr std::array<uint8_t, 4> kLatches = {0xF0, 0x0F, 0xAA, 0x55};
  constexpr std::array<uint8_t, 4> kBefore = {0x11, 0x22, 0x33, 0x44};
  struct Case {
    uint8_t function;  // GC 03h: bits 3-4 the function, 0-2 the rotation
    uint8_t bit_mask;
  };
  // XOR of the latches with themselves is zero: a function or a mask applied
  // anywhere would show as cleared bits.
  const Case cases[] = {
      {0x00, 0x0F}, {0x18, 0xFF}, {0x18, 0x0F}, {0x18, 0xF0},
      {0x08, 0x3C}, {0x10, 0x81}, {0x1B, 0x5A}, {0x03, 0x01},
  };
  Seq(0x04, 0x06);  // planar: CPU offset k is byte k of each plane
  Gc(0x06, 0x05);
  Seq(0x02, 0x0F);
  for (const Case& c : cases) {
    LoadCell(0, kLatches);
    LoadCell(1, kBefore);
    Gc(0x05, 0x00);
    Gc(0x00, 0x0F);  // set/reset, which write mode 1 ignores too
    Gc(0x01, 0x0F);
    Gc(0x03, c.function);
    Gc(0x08, c.bit_mask);
    Gc(0x05, 0x01);
    ReadMem8(FarPtr{0xA000, 0});
    WriteMem8(FarPtr{0xA000, 1}, 0x99);
    EXPECT_EQ(Cell(1), kLatches) << "GC 03h " << int{c.function} << ", bit mask "
                                 << int{c.bit_mask};
    // A run of stores (a fill) takes the same path.
    LoadCell(2, kBefore);
    LoadCell(3, kBefore);
    FillMem8(FarPtr{0xA000, 2}, 2, 0x99);
    EXPECT_EQ(Cell(2), kLatches) << "fill, GC 03h " << int{c.function};
    EXPECT_EQ(Cell(3), kLatches) << "fill, GC 03h " << int{c.function};
  }
}

TEST_F(HostAccessTest, OddEvenReadsTakeThePlaneFromAddressBitZero) {
  struct Case {
    uint8_t read_map;
    uint16_t offset;  // into B800h
    int plane;
    uint32_t plane_offset;
  };
  const Case cases[] = {
      {0, 0x40, 0, 0x40}, {0, 0x41, 1, 0x40}, {1, 0x40, 0, 0x40}, {1, 0x41, 1, 0x40},
      {2, 0x40, 2, 0x40}, {2, 0x41, 3, 0x40}, {3, 0x40, 2, 0x40}, {3, 0x41, 3, 0x40},
  };
  // Text mode's addressing: odd/even for the host, B8000h, all planes readable.
  Seq(0x04, 0x02);
  Gc(0x05, 0x10);
  Gc(0x06, 0x0E);
  for (int p = 0; p < 4; ++p) {
    const std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(0xA0 + p),
                                          static_cast<uint8_t>(0xB0 + p)};
    vga().LoadPlane(p, 0x40, std::span(bytes));
  }
  for (const Case& c : cases) {
    Gc(0x04, c.read_map);
    EXPECT_EQ(ReadMem8(FarPtr{0xB800, c.offset}), vga().PeekPlane(c.plane, c.plane_offset))
        << "read map " << int{c.read_map} << ", offset " << c.offset;
  }
}

}  // namespace
}  // namespace platform::vga
