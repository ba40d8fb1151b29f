// How a CPU address in A0000h-BFFFFh becomes planes and a plane offset:
// planar, chain-4, odd/even, our SuperVGA's banked chain-4, the four memory
// maps and the alias of a 256 KB board.
#include <utility>
#include <vector>

#include "vga_fixture.h"

namespace platform::vga {
namespace {

struct Cell {
  int plane;
  uint32_t offset;
  bool operator==(const Cell&) const = default;
};

struct Mapping {
  const char* profile = "vga";
  uint8_t memory_mode = 0x06;  // Sequencer 04h
  uint8_t gc_mode = 0x00;      // GC 05h
  uint8_t gc_misc = 0x01;      // GC 06h (memory map in bits 2-3)
  uint8_t map_mask = 0x0F;
  uint8_t read_map = 0;
  uint8_t extended = 0;  // kSeqExtendedMode
  uint8_t bank = 0;      // kSeqBank
};

void Program(const Mapping& m) {
  OutW(0x3C4, 0x04 | m.memory_mode << 8);
  OutW(0x3CE, 0x05 | m.gc_mode << 8);
  OutW(0x3CE, 0x06 | m.gc_misc << 8);
  OutW(0x3C4, 0x02 | m.map_mask << 8);
  OutW(0x3CE, 0x04 | m.read_map << 8);
  OutW(0x3C4, kSeqExtendedMode | m.extended << 8);
  OutW(0x3C4, kSeqBank | m.bank << 8);
}

// clang-format off
constexpr Mapping kPlanar{};
constexpr Mapping kPlanar512{.profile = "svga"};
constexpr Mapping kMap1{.gc_misc = 0x05};
constexpr Mapping kMap2{.gc_misc = 0x09};
constexpr Mapping kMap3{.gc_misc = 0x0D};
constexpr Mapping kChain4{.memory_mode = 0x0E, .gc_mode = 0x40, .gc_misc = 0x05};
constexpr Mapping kChain4Plane1Only{
    .memory_mode = 0x0E, .gc_mode = 0x40, .gc_misc = 0x05, .map_mask = 0x01};
constexpr Mapping kChain4Svga{.profile = "svga", .memory_mode = 0x0E, .gc_mode = 0x40,
                              .gc_misc = 0x05};
constexpr Mapping kBank2{.profile = "svga", .memory_mode = 0x0E, .gc_mode = 0x40,
                         .gc_misc = 0x05, .extended = 1, .bank = 2};
constexpr Mapping kBank7{.profile = "svga", .memory_mode = 0x0E, .gc_mode = 0x40,
                         .gc_misc = 0x05, .extended = 1, .bank = 7};
// On a plain VGA the extension registers do not exist: IBM chain-4 stays.
constexpr Mapping kBankOnPlainVga{
    .memory_mode = 0x0E, .gc_mode = 0x40, .gc_misc = 0x05, .extended = 1, .bank = 2};
// Text mode 03h: odd/even, B8000h, Map Mask 0011b.
constexpr Mapping kText{.memory_mode = 0x02, .gc_mode = 0x10, .gc_misc = 0x0E, .map_mask = 0x03};
constexpr Mapping kTextAllPlanes{.memory_mode = 0x02, .gc_mode = 0x10, .gc_misc = 0x0E};
// clang-format on

struct StoreCase {
  const char* what;
  Mapping mapping;
  uint32_t linear;
  std::vector<Cell> written;  // every plane byte the store changes
};

TEST(VgaAddressing, StoresReachThesePlaneBytes) {
  // clang-format off
  const StoreCase cases[] = {
      {"planar", kPlanar, 0xA1234, {{0, 0x1234}, {1, 0x1234}, {2, 0x1234}, {3, 0x1234}}},
      {"planar, B000h half aliases A000h on 256 KB", kPlanar, 0xB0010,
       {{0, 0x0010}, {1, 0x0010}, {2, 0x0010}, {3, 0x0010}}},
      {"planar, B000h half is plane bytes 64K+ on 512 KB", kPlanar512, 0xB0010,
       {{0, 0x10010}, {1, 0x10010}, {2, 0x10010}, {3, 0x10010}}},
      {"map 1 at A0000h", kMap1, 0xA0005, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
      {"map 1 leaves B0000h open", kMap1, 0xB0005, {}},
      {"map 2 at B0000h", kMap2, 0xB0005, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
      {"map 2 leaves A0000h open", kMap2, 0xA0005, {}},
      {"map 2 ends at B7FFFh", kMap2, 0xB8000, {}},
      {"map 3 at B8000h", kMap3, 0xB8005, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
      {"map 3 leaves B0000h open", kMap3, 0xB7FFF, {}},
      {"chain-4 address 123h", kChain4, 0xA0123, {{3, 0x0120}}},
      {"chain-4 address 124h", kChain4, 0xA0124, {{0, 0x0124}}},
      {"chain-4 address FFFDh", kChain4, 0xAFFFD, {{1, 0xFFFC}}},
      {"chain-4 under the Map Mask", kChain4Plane1Only, 0xA0001, {}},
      {"chain-4 on 512 KB is still IBM chain-4", kChain4Svga, 0xAFFFD, {{1, 0xFFFC}}},
      {"extended chain-4, bank 2", kBank2, 0xA0005, {{1, 0x8001}}},
      {"extended chain-4, bank 7, last byte", kBank7, 0xAFFFF, {{3, 0x1FFFF}}},
      {"extension registers absent on a VGA", kBankOnPlainVga, 0xA0005, {{1, 0x0004}}},
      {"odd/even, even address", kText, 0xB8100, {{0, 0x0100}}},
      {"odd/even, odd address", kText, 0xB8101, {{1, 0x0100}}},
      {"odd/even, all planes, even", kTextAllPlanes, 0xB8100, {{0, 0x0100}, {2, 0x0100}}},
      {"odd/even, all planes, odd", kTextAllPlanes, 0xB8101, {{1, 0x0100}, {3, 0x0100}}},
  };
  // clang-format on
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    Vga vga(m, *FindAdapterProfile(c.mapping.profile));
    Program(c.mapping);
    WriteMem8(VideoAt(c.linear), 0x5A);
    std::vector<Cell> written;
    for (uint32_t offset = 0; offset < vga.state().plane_size; ++offset) {
      for (int plane = 0; plane < 4; ++plane) {
        if (vga.PeekPlane(plane, offset) != 0) written.push_back({plane, offset});
      }
    }
    EXPECT_EQ(written, c.written);
  }
}

struct LoadCase {
  const char* what;
  Mapping mapping;
  uint32_t linear;
  Cell source;  // the plane byte the load returns
};

TEST(VgaAddressing, LoadsComeFromThesePlaneBytes) {
  // clang-format off
  const LoadCase cases[] = {
      {"planar, read map 2", {.read_map = 2}, 0xA0040, {2, 0x0040}},
      {"planar, 512 KB upper half", {.profile = "svga", .read_map = 3}, 0xB0040, {3, 0x10040}},
      {"chain-4 ignores read map", {.memory_mode = 0x0E, .gc_mode = 0x40, .gc_misc = 0x05,
                                    .read_map = 0}, 0xA0042, {2, 0x0040}},
      {"extended chain-4, bank 1", {.profile = "svga", .memory_mode = 0x0E, .gc_mode = 0x40,
                                    .gc_misc = 0x05, .extended = 1, .bank = 1}, 0xA0007,
       {3, 0x4001}},
      {"odd/even pair 0/1, odd", {.memory_mode = 0x02, .gc_mode = 0x10, .gc_misc = 0x0E},
       0xB8021, {1, 0x0020}},
      {"odd/even pair 2/3, even", {.memory_mode = 0x02, .gc_mode = 0x10, .gc_misc = 0x0E,
                                   .read_map = 2}, 0xB8020, {2, 0x0020}},
      {"odd/even pair 2/3, odd", {.memory_mode = 0x02, .gc_mode = 0x10, .gc_misc = 0x0E,
                                  .read_map = 3}, 0xB8021, {3, 0x0020}},
  };
  // clang-format on
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    Vga vga(m, *FindAdapterProfile(c.mapping.profile));
    Program(c.mapping);
    for (int plane = 0; plane < 4; ++plane) {
      const uint8_t other = static_cast<uint8_t>(0x10 + plane);
      vga.LoadPlane(plane, c.source.offset, std::span(&other, 1));
    }
    const uint8_t marker = 0xC3;
    vga.LoadPlane(c.source.plane, c.source.offset, std::span(&marker, 1));
    EXPECT_EQ(ReadMem8(VideoAt(c.linear)), marker);
    // The latches hold the addressed offset of all four planes.
    for (int plane = 0; plane < 4; ++plane) {
      EXPECT_EQ(vga.state().latches[plane], vga.PeekPlane(plane, c.source.offset));
    }
  }
}

TEST_F(VgaTest, AddressesOutsideTheWindowReadOpenBusAndKeepTheLatches) {
  Gc(0x06, 0x0D);  // B8000h-BFFFFh only
  const uint8_t byte = 0x42;
  vga().LoadPlane(0, 0, std::span(&byte, 1));
  ReadMem8(FarPtr{0xB800, 0});
  EXPECT_EQ(vga().state().latches[0], 0x42);
  EXPECT_EQ(ReadMem8(FarPtr{0xA000, 0}), 0xFF);
  EXPECT_EQ(ReadMem8(FarPtr{0xB000, 0}), 0xFF);
  EXPECT_EQ(vga().state().latches[0], 0x42);
}

TEST_F(VgaTest, MiscOutputBitOneCutsMemoryOff) {
  Out(0x3C2, 0x65);  // RAM disable
  WriteMem8(FarPtr{0xB800, 0}, 0x41);
  EXPECT_EQ(vga().PeekPlane(0, 0), 0);
  EXPECT_EQ(ReadMem8(FarPtr{0xB800, 0}), 0xFF);
  Out(0x3C2, 0x67);
  WriteMem8(FarPtr{0xB800, 0}, 0x41);
  EXPECT_EQ(vga().PeekPlane(0, 0), 0x41);
}

TEST_F(VgaTest, PlaneSizeFollowsTheBoard) {
  EXPECT_EQ(vga().state().plane_size, 0x10000u);
  EXPECT_EQ(vga().state().vram.size(), 0x40000u);
  Attach("svga");
  EXPECT_EQ(vga().state().plane_size, 0x20000u);
  EXPECT_EQ(vga().state().vram.size(), 0x80000u);
}

TEST_F(VgaTest, BulkHelpersBypassTheBusAndCostNoTime) {
  const std::vector<uint8_t> font = {1, 2, 3, 4};
  const Nanoseconds before = machine_.now();
  vga().LoadPlane(2, 0xFFFE, font);  // wraps at the plane's end
  EXPECT_EQ(vga().PeekPlane(2, 0xFFFE), 1);
  EXPECT_EQ(vga().PeekPlane(2, 0xFFFF), 2);
  EXPECT_EQ(vga().PeekPlane(2, 0x0000), 3);
  EXPECT_EQ(vga().PeekPlane(2, 0x0001), 4);
  EXPECT_EQ(vga().PeekPlane(0, 0x0000), 0);
  vga().ClearMemory();
  EXPECT_EQ(vga().PeekPlane(2, 0x0000), 0);
  EXPECT_EQ(machine_.now(), before);
}

TEST_F(VgaTest, DirectPokesOfTheRegistersTakeEffect) {
  vga().state_for_test().gc[0x06] = 0x05;  // map 1, A0000h
  vga().state_for_test().seq[0x04] = 0x06;
  vga().state_for_test().seq[0x02] = 0x04;
  WriteMem8(FarPtr{0xA000, 0x10}, 0x99);
  EXPECT_EQ(vga().PeekPlane(2, 0x10), 0x99);
  EXPECT_EQ(vga().PeekPlane(0, 0x10), 0x00);
}

}  // namespace
}  // namespace platform::vga
