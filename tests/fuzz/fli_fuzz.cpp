// libFuzzer target: the FLI player on any bytes. FliOpen and four frames of
// FliPlayFrame (colours to the DAC and to a palette record in turn) must end,
// give back every heap block, set no Flags bit but the three, and write
// nothing outside the active page (page 1 of 320x200).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "tests/fuzz/fuzz_pc.h"
#include "toolkit/fli.h"
#include "toolkit/modes.h"

namespace {

constexpr uint8_t kSentinel = 0x5A;
constexpr uint32_t kOutside[] = {0, 8000, 15999, 32000, 40000, 47999, 48000, 65535};
constexpr int kCalls = 4;  // past the first frame twice, so a one-frame file reaches its ring frame

struct World {
  fuzzing::FuzzPc machine;
  uint32_t mem_avail = 0;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    w->machine = fuzzing::StartFuzzPc("fli_fuzz");
    SetActivePage(1);
    // The run time never lowers its top: take the player's blocks once first.
    platform::FarPtr stream_buffer, frame_buffer;
    platform::runtime::GetMem(stream_buffer, 4096);
    platform::runtime::GetMem(frame_buffer, FliFrameBufferSize);
    platform::runtime::FreeMem(frame_buffer, FliFrameBufferSize);
    platform::runtime::FreeMem(stream_buffer, 4096);
    w->mem_avail = platform::runtime::MemAvail();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The header's width and height bound what a frame may paint.
  const uint32_t width = fuzzing::PeekLe16(data, size, 8);
  const uint32_t height = fuzzing::PeekLe16(data, size, 10);
  if (width * height > fuzzing::kMaxPixels) return -1;  // not worth its time
  World& w = TheWorld();
  fuzzing::PutInput(w.machine.dir / "F.FLI", data, size);
  platform::Out(0x3C4, 2);
  platform::Out(0x3C5, 0x0F);
  for (uint32_t at : kOutside) {
    platform::WriteMem8(platform::FarPtr{0xA000, static_cast<uint16_t>(at)}, kSentinel);
  }
  FliFile f;
  FliOpen(f, "F.FLI", 4096);
  if (f.Flags & ~FliError) std::abort();
  if (f.Flags == 0) {
    // Every other frame into a palette record, whose 768 bytes must bound the colours.
    RgbPalette pal{};
    for (int i = 0; i < kCalls; ++i) {
      FliPlayFrame(f, i % 2 ? &pal : nullptr);
      if (f.Flags & ~(FliError | FliPaletteChanged | FliPictureChanged)) std::abort();
    }
  }
  FliClose(f);
  if (platform::runtime::MemAvail() != w.mem_avail) {
    std::fprintf(stderr, "heap not given back\n");
    std::abort();
  }
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t at : kOutside) {
      if (w.machine.pc->vga().PeekPlane(plane, at) != kSentinel) {
        std::fprintf(stderr, "plane %d byte %u written outside the active page\n", plane, at);
        std::abort();
      }
    }
  }
  return 0;
}
