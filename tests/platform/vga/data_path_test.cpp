// Write modes 0-3, read modes 0-1 and the latches, with expected plane bytes
// worked out by hand from the IBM VGA's data path description.
#include <array>
#include <cstdint>

#include "vga_fixture.h"

namespace platform::vga {
namespace {

// Offset 0 holds the latch source, offset 1 the store target.
constexpr std::array<uint8_t, 4> kLatchSource = {0xF0, 0x0F, 0xAA, 0x55};
constexpr std::array<uint8_t, 4> kTargetBefore = {0x11, 0x22, 0x33, 0x44};

// Left out of a row: all planes, no set/reset, no rotation or function, every bit.
struct WriteCase {
  const char* what;
  uint8_t write_mode;
  uint8_t map_mask = 0x0F;
  uint8_t set_reset = 0x00;
  uint8_t enable_set_reset = 0x00;
  uint8_t rotate = 0x00;  // GC 03h: count bits 0-2, function bits 3-4
  uint8_t bit_mask = 0xFF;
  uint8_t value;
  std::array<uint8_t, 4> planes;  // plane bytes at the target afterwards
};

// clang-format off
constexpr WriteCase kWriteCases[] = {
    {.what = "mode 0 plain", .write_mode = 0, .value = 0x3C, .planes = {0x3C, 0x3C, 0x3C, 0x3C}},
    {.what = "mode 0 map mask 0101b", .write_mode = 0, .map_mask = 0x05,
     .value = 0x3C, .planes = {0x3C, 0x22, 0x3C, 0x44}},
    {.what = "mode 0 bit mask keeps latch bits", .write_mode = 0, .bit_mask = 0x0F,
     .value = 0x00, .planes = {0xF0, 0x00, 0xA0, 0x50}},
    {.what = "mode 0 set/reset on planes 0-1", .write_mode = 0, .set_reset = 0x05,
     .enable_set_reset = 0x03,
     .value = 0x3C, .planes = {0xFF, 0x00, 0x3C, 0x3C}},
    {.what = "mode 0 rotate right 4", .write_mode = 0, .rotate = 0x04,
     .value = 0x12, .planes = {0x21, 0x21, 0x21, 0x21}},
    {.what = "mode 0 rotate right 1", .write_mode = 0, .rotate = 0x01,
     .value = 0x03, .planes = {0x81, 0x81, 0x81, 0x81}},
    {.what = "mode 0 AND latches", .write_mode = 0, .rotate = 0x08,
     .value = 0x3C, .planes = {0x30, 0x0C, 0x28, 0x14}},
    {.what = "mode 0 OR latches", .write_mode = 0, .rotate = 0x10,
     .value = 0x3C, .planes = {0xFC, 0x3F, 0xBE, 0x7D}},
    {.what = "mode 0 XOR latches", .write_mode = 0, .rotate = 0x18,
     .value = 0x3C, .planes = {0xCC, 0x33, 0x96, 0x69}},
    {.what = "mode 0 XOR under bit mask F0h", .write_mode = 0, .rotate = 0x18, .bit_mask = 0xF0,
     .value = 0x3C, .planes = {0xC0, 0x3F, 0x9A, 0x65}},
    {.what = "mode 0 set/reset then XOR", .write_mode = 0, .set_reset = 0x0F,
     .enable_set_reset = 0x0F, .rotate = 0x18,
     .value = 0x00, .planes = {0x0F, 0xF0, 0x55, 0xAA}},
    {.what = "mode 1 copies latches", .write_mode = 1,
     .value = 0x99, .planes = {0xF0, 0x0F, 0xAA, 0x55}},
    {.what = "mode 1 under map mask 0110b", .write_mode = 1, .map_mask = 0x06,
     .value = 0x99, .planes = {0x11, 0x0F, 0xAA, 0x44}},
    {.what = "mode 1 ignores bit mask and function", .write_mode = 1, .set_reset = 0x0F,
     .enable_set_reset = 0x0F, .rotate = 0x18, .bit_mask = 0x00,
     .value = 0x99, .planes = {0xF0, 0x0F, 0xAA, 0x55}},
    {.what = "mode 2 colour 1010b", .write_mode = 2,
     .value = 0x0A, .planes = {0x00, 0xFF, 0x00, 0xFF}},
    {.what = "mode 2 uses data bits 0-3 only", .write_mode = 2,
     .value = 0xF5, .planes = {0xFF, 0x00, 0xFF, 0x00}},
    {.what = "mode 2 bit mask 81h", .write_mode = 2, .bit_mask = 0x81,
     .value = 0x0A, .planes = {0x70, 0x8F, 0x2A, 0xD5}},
    {.what = "mode 2 AND latches", .write_mode = 2, .rotate = 0x08,
     .value = 0x05, .planes = {0xF0, 0x00, 0xAA, 0x00}},
    {.what = "mode 2 ignores rotation and set/reset", .write_mode = 2, .set_reset = 0x0A,
     .enable_set_reset = 0x0F, .rotate = 0x03,
     .value = 0x05, .planes = {0xFF, 0x00, 0xFF, 0x00}},
    {.what = "mode 3 data is the mask", .write_mode = 3, .set_reset = 0x06,
     .value = 0xF0, .planes = {0x00, 0xFF, 0xFA, 0x05}},
    {.what = "mode 3 data AND bit mask", .write_mode = 3, .set_reset = 0x06, .bit_mask = 0x3C,
     .value = 0xF0, .planes = {0xC0, 0x3F, 0xBA, 0x45}},
    {.what = "mode 3 rotated data", .write_mode = 3, .set_reset = 0x06, .rotate = 0x04,
     .value = 0x0F, .planes = {0x00, 0xFF, 0xFA, 0x05}},
    {.what = "mode 3 ignores enable set/reset", .write_mode = 3, .set_reset = 0x06,
     .enable_set_reset = 0x0F,
     .value = 0xF0, .planes = {0x00, 0xFF, 0xFA, 0x05}},
    {.what = "mode 3 with OR", .write_mode = 3, .set_reset = 0x0F, .rotate = 0x10,
     .value = 0x0F, .planes = {0xFF, 0x0F, 0xAF, 0x5F}},
};
// clang-format on

class DataPathTest : public VgaTest {
 protected:
  void SetUp() override {
    VgaTest::SetUp();
    SetMode(kMode13);
    UnchainPlanar();
  }
  // Chain-4 and odd/even off: CPU offset k is byte k of each plane.
  static void UnchainPlanar() {
    Seq(0x04, 0x06);
    Gc(0x05, 0x00);
    Gc(0x06, 0x05);
  }
  void LoadCell(uint32_t offset, const std::array<uint8_t, 4>& planes) {
    for (int p = 0; p < 4; ++p) vga().LoadPlane(p, offset, std::span(&planes[p], 1));
  }
  std::array<uint8_t, 4> Cell(uint32_t offset) {
    return {vga().PeekPlane(0, offset), vga().PeekPlane(1, offset), vga().PeekPlane(2, offset),
            vga().PeekPlane(3, offset)};
  }
};

TEST_F(DataPathTest, WriteModes) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    LoadCell(0, kLatchSource);
    LoadCell(1, kTargetBefore);
    Seq(0x02, c.map_mask);
    Gc(0x00, c.set_reset);
    Gc(0x01, c.enable_set_reset);
    Gc(0x03, c.rotate);
    Gc(0x08, c.bit_mask);
    Gc(0x05, c.write_mode);
    ReadMem8(FarPtr{0xA000, 0});  // loads the latches
    WriteMem8(FarPtr{0xA000, 1}, c.value);
    EXPECT_EQ(Cell(1), c.planes);
    EXPECT_EQ(Cell(0), kLatchSource);  // a read never changes memory
  }
}

// Write mode 0's data follows each of rotate, set/reset and enable set/reset
// whenever one changes, with Map Mask and Read Map Select writes in between.
TEST_F(DataPathTest, WriteModeZeroFollowsEveryChangeOfItsRegisters) {
  struct Step {
    int gc_index;  // -1: none
    uint8_t value;
    std::array<uint8_t, 4> planes;  // after storing 81h
  } steps[] = {
      {-1, 0, {0x81, 0x81, 0x81, 0x81}},
      {0x03, 0x01, {0xC0, 0xC0, 0xC0, 0xC0}},  // rotate right by 1
      {0x01, 0x0F, {0x00, 0x00, 0x00, 0x00}},  // set/reset enabled with value 0
      {0x00, 0x05, {0xFF, 0x00, 0xFF, 0x00}},
      {0x00, 0x0A, {0x00, 0xFF, 0x00, 0xFF}},
      {0x01, 0x03, {0x00, 0xFF, 0xC0, 0xC0}},  // planes 2-3 take the rotated byte again
      {0x03, 0x00, {0x00, 0xFF, 0x81, 0x81}},
      {0x01, 0x00, {0x81, 0x81, 0x81, 0x81}},
  };
  for (const Step& step : steps) {
    if (step.gc_index >= 0) Gc(static_cast<uint8_t>(step.gc_index), step.value);
    Seq(0x02, 0x01);
    Gc(0x04, 0x02);
    Seq(0x02, 0x0F);
    WriteMem8(FarPtr{0xA000, 5}, 0x81);
    EXPECT_EQ(Cell(5), step.planes) << "after GC " << step.gc_index << " := " << int{step.value};
  }
}

TEST_F(DataPathTest, ReadModeZeroReturnsTheSelectedPlaneAndLoadsAllLatches) {
  LoadCell(7, kLatchSource);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    Gc(0x04, plane);
    EXPECT_EQ(ReadMem8(FarPtr{0xA000, 7}), kLatchSource[plane]) << "plane " << int{plane};
    EXPECT_EQ(vga().state().latches, kLatchSource);
  }
}

struct CompareCase {
  uint8_t compare;
  uint8_t dont_care;
  uint8_t expected;
};

TEST_F(DataPathTest, ReadModeOneComparesColours) {
  // Pixel bit k has colour (P3 P2 P1 P0) from the four planes' bit k:
  // bits 7,5: 0101b; bits 6,4: 1001b; bits 3,1: 0110b; bits 2,0: 1010b.
  // clang-format off
  const CompareCase cases[] = {
      {0x05, 0x0F, 0xA0}, {0x09, 0x0F, 0x50}, {0x06, 0x0F, 0x0A}, {0x0A, 0x0F, 0x05},
      {0x00, 0x0F, 0x00}, {0x0F, 0x0F, 0x00}, {0x05, 0x01, 0xF0}, {0x05, 0x05, 0xA0},
      {0x00, 0x00, 0xFF}, {0x06, 0x06, 0x0A}, {0x00, 0x08, 0xAA},
  };
  // clang-format on
  LoadCell(3, kLatchSource);
  Gc(0x05, 0x08);
  for (const CompareCase& c : cases) {
    Gc(0x02, c.compare);
    Gc(0x07, c.dont_care);
    EXPECT_EQ(ReadMem8(FarPtr{0xA000, 3}), c.expected)
        << "compare " << int{c.compare} << " don't care " << int{c.dont_care};
    EXPECT_EQ(vga().state().latches, kLatchSource);
  }
}

TEST_F(DataPathTest, WriteModeOneCopiesFourPlanesPerByte) {
  // A page copy through the latches: read each source byte, store it elsewhere.
  for (uint32_t i = 0; i < 256; ++i) {
    LoadCell(i, {static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0xFF),
                 static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i + 100)});
  }
  Seq(0x02, 0x0F);
  Gc(0x05, 0x01);
  for (uint16_t i = 0; i < 256; ++i) {
    WriteMem8(FarPtr{0xA000, static_cast<uint16_t>(0x4000 + i)}, ReadMem8(FarPtr{0xA000, i}));
  }
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(Cell(0x4000 + i), Cell(i)) << "offset " << i;
}

TEST_F(DataPathTest, StoresDoNotTouchTheLatches) {
  LoadCell(0, kLatchSource);
  ReadMem8(FarPtr{0xA000, 0});
  WriteMem8(FarPtr{0xA000, 9}, 0x77);
  EXPECT_EQ(vga().state().latches, kLatchSource);
  EXPECT_EQ(Cell(9), (std::array<uint8_t, 4>{0x77, 0x77, 0x77, 0x77}));
}

// Left out of a row: the VGA, write mode 0 to all planes, no set/reset, no
// rotation or function, every bit, the A000h 128 KB window.
struct FillCase {
  const char* what;
  const char* profile = "vga";
  uint8_t map_mask = 0x0F;
  uint8_t set_reset = 0, enable_set_reset = 0, rotate = 0, bit_mask = 0xFF, write_mode = 0;
  uint8_t memory_map = 0;  // GC 06h bits 2-3
  uint32_t linear;
  uint32_t count;
};

// A fill is a run of single stores; each configuration is checked against
// the byte-at-a-time path on a second machine.
TEST(VgaFill, BehavesAsSingleStores) {
  // clang-format off
  const FillCase cases[] = {
      {.what = "all planes", .linear = 0xA0000, .count = 64000},
      {.what = "two planes", .map_mask = 0x03, .linear = 0xA0100, .count = 5000},
      {.what = "set/reset on plane 2", .set_reset = 0x04, .enable_set_reset = 0x04,
       .linear = 0xA0000, .count = 3000},
      {.what = "rotated", .rotate = 3, .linear = 0xA0000, .count = 3000},
      {.what = "bit mask", .bit_mask = 0x3C, .linear = 0xA0000, .count = 3000},
      {.what = "XOR", .rotate = 0x18, .linear = 0xA0000, .count = 3000},
      {.what = "write mode 2", .write_mode = 2, .linear = 0xA0000, .count = 3000},
      {.what = "across the 64 KB alias", .linear = 0xAFF00, .count = 0x200},
      {.what = "across 64 KB on 512 KB", .profile = "svga", .linear = 0xAFF00, .count = 0x200},
      {.what = "past the 64 KB window", .memory_map = 1, .linear = 0xAFF00, .count = 0x200},
      {.what = "starting below the B800h window", .memory_map = 3,
       .linear = 0xB7F00, .count = 0x200},
  };
  // clang-format on
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> results[2];
    for (int fill = 0; fill < 2; ++fill) {
      Machine m;
      Vga vga(m, *FindAdapterProfile(c.profile));
      for (uint32_t i = 0; i < vga.state().plane_size; ++i) {
        const uint8_t pattern[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                    static_cast<uint8_t>(i * 7), 0x5A};
        for (int p = 0; p < 4; ++p) vga.LoadPlane(p, i, std::span(&pattern[p], 1));
      }
      Out(0x3C4, 0x04);
      Out(0x3C5, 0x06);
      Out(0x3CE, 0x05);
      Out(0x3CF, c.write_mode);
      OutW(0x3CE, 0x06 | (0x01 | c.memory_map << 2) << 8);
      OutW(0x3C4, 0x02 | c.map_mask << 8);
      OutW(0x3CE, 0x00 | c.set_reset << 8);
      OutW(0x3CE, 0x01 | c.enable_set_reset << 8);
      OutW(0x3CE, 0x03 | c.rotate << 8);
      OutW(0x3CE, 0x08 | c.bit_mask << 8);
      ReadMem8(FarPtr{0xA000, 0x0123});  // latches for the functions that use them
      const FarPtr at = VideoAt(c.linear);
      if (fill == 1) {
        FillMem8(at, c.count, 0xC6);
      } else {
        for (uint32_t i = 0; i < c.count; ++i) m.memory().Write(c.linear + i, 0xC6);
      }
      results[fill] = vga.state().vram;
    }
    EXPECT_TRUE(results[0] == results[1]);
  }
}

}  // namespace
}  // namespace platform::vga
