// The bus's direct paths into the adapter (the Map Mask register and plain
// planar stores) must behave exactly like the adapter's own port and memory
// handlers, and must give way to anything routed in front of the adapter.
#include <vector>

#include "vga_fixture.h"

namespace platform::vga {
namespace {

class DirectPathTest : public VgaTest {
 protected:
  void SetUp() override {
    VgaTest::SetUp();
    SetMode(kMode13);
    Seq(0x04, 0x06);  // chain-4 and odd/even off
    Gc(0x06, 0x05);   // graphics, A0000h-AFFFFh
  }
  std::array<uint8_t, 4> Cell(uint32_t offset) {
    return {vga().PeekPlane(0, offset), vga().PeekPlane(1, offset), vga().PeekPlane(2, offset),
            vga().PeekPlane(3, offset)};
  }
};

// Per-pixel Map Mask writes to 3C5h with the index left at 02h, as planar
// picture output does them.
TEST_F(DirectPathTest, MaskDataWritesSelectPlanesAndReadBack) {
  Out(0x3C4, 0x02);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    Out(0x3C5, static_cast<uint8_t>(0xF0 | (1 << plane)));  // bits 4-7 are not implemented
    EXPECT_EQ(In(0x3C5), 1 << plane);
    WriteMem8(FarPtr{0xA000, 3}, static_cast<uint8_t>(0x10 + plane));
  }
  EXPECT_EQ(Cell(3), (std::array<uint8_t, 4>{0x10, 0x11, 0x12, 0x13}));
  EXPECT_EQ(vga().state().seq[0x02], 0x08);
}

TEST_F(DirectPathTest, AnotherIndexTakesTheDataPortAwayFromTheMapMask) {
  Seq(0x02, 0x0F);
  Out(0x3C4, 0x04);
  Out(0x3C5, 0x0E);  // memory mode: chain-4 on
  EXPECT_EQ(vga().state().seq[0x02], 0x0F);
  EXPECT_EQ(vga().state().seq[0x04], 0x0E);
  WriteMem8(FarPtr{0xA000, 6}, 0x5A);  // chained: plane 2, offset 4
  EXPECT_EQ(vga().PeekPlane(2, 4), 0x5A);
  EXPECT_EQ(vga().PeekPlane(0, 6), 0x00);
}

TEST_F(DirectPathTest, StoresFollowTheDataPathAsItChanges) {
  struct Step {
    const char* what;
    uint8_t gc_index, gc_value;
    std::array<uint8_t, 4> planes;  // at offset 1 after storing 3Ch
  } steps[] = {
      {"write mode 2", 0x05, 0x02, {0x00, 0x00, 0xFF, 0xFF}},  // 3Ch: colour 1100b
      {"back to write mode 0", 0x05, 0x00, {0x3C, 0x3C, 0x3C, 0x3C}},
      {"bit mask 0Fh keeps the latches' high bits", 0x08, 0x0F, {0xAC, 0xAC, 0xAC, 0xAC}},
      {"full bit mask again", 0x08, 0xFF, {0x3C, 0x3C, 0x3C, 0x3C}},
  };
  Seq(0x02, 0x0F);
  FillMem8(FarPtr{0xA000, 0}, 1, 0xAA);
  ReadMem8(FarPtr{0xA000, 0});  // latches: AAh in every plane
  for (const Step& step : steps) {
    Gc(step.gc_index, step.gc_value);
    WriteMem8(FarPtr{0xA000, 1}, 0x3C);
    EXPECT_EQ(Cell(1), step.planes) << step.what;
  }
}

TEST_F(DirectPathTest, PokedRegistersTakeEffectAtTheNextStore) {
  Seq(0x02, 0x0F);
  WriteMem8(FarPtr{0xA000, 2}, 0x11);
  vga().state_for_test().seq[0x02] = 0x01;
  vga().state_for_test().gc[0x08] = 0x0F;  // bit mask: the high bits come from the latches (00h)
  WriteMem8(FarPtr{0xA000, 2}, 0x22);
  EXPECT_EQ(Cell(2), (std::array<uint8_t, 4>{0x02, 0x11, 0x11, 0x11}));
}

TEST_F(DirectPathTest, StoresPastTheWindowMeetNothing) {
  Seq(0x02, 0x0F);
  WriteMem8(FarPtr{0xB000, 0}, 0x77);  // the 64 KB window ends at AFFFFh
  EXPECT_EQ(Cell(0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(ReadMem8(FarPtr{0xB000, 0}), 0xFF);
}

struct Recorder {
  std::vector<std::pair<uint32_t, uint8_t>> writes;
  static void Write(void* self, uint16_t port, uint8_t value) {
    static_cast<Recorder*>(self)->writes.emplace_back(port, value);
  }
  static uint8_t Read(void*, uint16_t) { return 0; }
  static void Store(void* self, uint32_t linear, uint8_t value) {
    static_cast<Recorder*>(self)->writes.emplace_back(linear, value);
  }
  static uint8_t Load(void*, uint32_t) { return 0; }
};

TEST_F(DirectPathTest, ARecorderRoutedInFrontSeesEveryWrite) {
  Out(0x3C4, 0x02);
  Recorder ports, memory;
  const PortDevice adapter = machine_.ports().DeviceAt(0x3C5);
  machine_.ports().Map(0x3C5, 0x3C5, PortDevice{&ports, &Recorder::Read, &Recorder::Write});
  machine_.memory().ConnectVideo(VideoMemoryPort{&memory, &Recorder::Load, &Recorder::Store});
  Out(0x3C5, 0x04);
  WriteMem8(FarPtr{0xA000, 1}, 0x99);
  Out(0x3C4, 0x02);  // the adapter may not lend what is no longer routed to it
  Out(0x3C5, 0x08);
  EXPECT_EQ(ports.writes,
            (std::vector<std::pair<uint32_t, uint8_t>>{{0x3C5, 0x04}, {0x3C5, 0x08}}));
  EXPECT_EQ(memory.writes, (std::vector<std::pair<uint32_t, uint8_t>>{{0xA0001, 0x99}}));
  EXPECT_EQ(vga().state().seq[0x02], 0x0F);
  EXPECT_EQ(Cell(1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  machine_.ports().Map(0x3C5, 0x3C5, adapter);  // the recorder taken away again
  Out(0x3C4, 0x02);
  Out(0x3C5, 0x02);
  EXPECT_EQ(vga().state().seq[0x02], 0x02);
  EXPECT_EQ(ports.writes.size(), 2u);
}

}  // namespace
}  // namespace platform::vga
