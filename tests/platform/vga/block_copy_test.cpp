// CopyMem8 (REP MOVSB) inside the video window against the byte loop it
// stands for: the adapter copies quiet runs at once, and the planes, the
// latches, the clock and every event must come out exactly as byte by byte,
// in each addressing and write mode, for overlapping and partly outside
// ranges, and with events that change the Map Mask or the write mode mid-copy.
#include <cstdint>
#include <vector>

#include "platform/vga/register_map.h"
#include "vga_fixture.h"

namespace platform::vga {
namespace {

struct CopyCase {
  const char* what;
  bool unchained;      // Chain 4 off: planar addressing, as in the toolkit's modes
  uint8_t gc_mode;     // Graphics Controller 05h: the write mode (and read mode)
  uint8_t map_mask;
  FarPtr to, from;
  uint32_t count;
  Nanoseconds tick;    // a periodic event (0: none)
  uint8_t tick_mask;   // what the event puts in the Map Mask (0: leaves it)
  bool tick_mode0;     // the event switches to write mode 0
};

struct CopyRun {
  std::vector<uint8_t> planes;
  std::array<uint8_t, 4> latches{};
  Nanoseconds now = 0;
  std::vector<Nanoseconds> ticks;

  bool operator==(const CopyRun&) const = default;
};

class CopyMachine : public FreshVga {
 public:
  CopyRun Copy(const CopyCase& c, bool block) {
    SetMode(kMode13);
    if (c.unchained) {
      Seq(0x04, 0x06);   // Chain 4 off, odd/even off
      Crtc(0x14, 0x00);  // byte addressing
      Crtc(0x17, 0xE3);
    }
    // Every plane byte different, so any misplaced byte shows.
    std::vector<uint8_t> pattern(vga().state().plane_size);
    for (int plane = 0; plane < 4; ++plane) {
      for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i * 7 + i / 251 + plane * 61);
      }
      vga().LoadPlane(plane, 0, pattern);
    }
    Gc(0x05, c.gc_mode);
    Seq(0x02, c.map_mask);

    CopyRun run;
    Tick(c.tick, [&] {
      run.ticks.push_back(machine_.now());  // late, if a run went past it
      if (c.tick_mask) Seq(0x02, c.tick_mask);
      if (c.tick_mode0) Gc(0x05, c.gc_mode & ~3);
    });
    machine_.SafePoint(3'001);
    if (block) {
      CopyMem8(c.to, c.from, c.count);
    } else {
      FarPtr to = c.to, from = c.from;
      for (uint32_t i = 0; i < c.count; ++i) {
        WriteMem8(to, ReadMem8(from));
        to += 1;
        from += 1;
      }
    }
    run.now = machine_.now();
    for (int plane = 0; plane < 4; ++plane) {
      for (uint32_t i = 0; i < vga().state().plane_size; ++i) {
        run.planes.push_back(vga().PeekPlane(plane, i));
      }
    }
    run.latches = vga().state().latches;
    return run;
  }
};

TEST(BlockCopy, RunsCopiedAtOnceEndAsByteByByte) {
  const FarPtr page0{0xA000, 0}, page1{0xA000, 0x4B00}, page2{0xA000, 0x9600};
  const CopyCase cases[] = {
      {"a page through the latches", true, 0x41, 0x0F, page1, page2, 19'200, 0, 0, false},
      {"through the latches into two planes", true, 0x41, 0x05, page0, page2, 19'200, 0, 0, false},
      {"write mode 0 in planar memory", true, 0x40, 0x0F, page0, page1, 5'000, 0, 0, false},
      {"chain 4 (mode 13h)", false, 0x40, 0x0F, page0, FarPtr{0xA000, 0x7000}, 20'000, 0, 0,
       false},
      {"overlapping, one byte on", true, 0x41, 0x0F, FarPtr{0xA000, 0x0101},
       FarPtr{0xA000, 0x0100}, 3'000, 0, 0, false},
      {"a timer ticking mid-copy", true, 0x41, 0x0F, page1, page2, 19'200, 54'925, 0, false},
      {"a tick that changes the Map Mask", true, 0x41, 0x0F, page1, page2, 19'200, 400'003,
       0x03, false},
      {"a tick that goes to write mode 0", true, 0x41, 0x0F, page1, page2, 19'200, 1'000'001, 0,
       true},
      {"offsets wrapping in the segment", true, 0x41, 0x0F, FarPtr{0xA000, 0xFF00},
       FarPtr{0xA000, 0x8000}, 0x300, 0, 0, false},
      {"out of the window's end", true, 0x41, 0x0F, FarPtr{0xB000, 0xFF00}, page2, 0x400, 0, 0,
       false},
      {"from below the window", true, 0x41, 0x0F, page1, FarPtr{0x9FFF, 0x0000}, 0x200, 0, 0,
       false},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CopyRun loop = CopyMachine().Copy(c, false);
    const CopyRun block = CopyMachine().Copy(c, true);
    EXPECT_TRUE(block.planes == loop.planes);
    EXPECT_EQ(block.latches, loop.latches);
    EXPECT_EQ(block.now, loop.now);
    EXPECT_EQ(block.ticks, loop.ticks);
  }
}

}  // namespace
}  // namespace platform::vga
