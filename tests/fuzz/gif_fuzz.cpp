// libFuzzer target: LoadGif on any bytes. The loader must return a result
// from 0 to 4, hand back every heap block it took and never crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/heap.h"
#include "tests/fuzz/fuzz_pc.h"
#include "tests/fuzz/gif_choices.h"
#include "toolkit/gif.h"
#include "toolkit/gif_input.h"
#include "toolkit/gif_lzw.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"

namespace {

struct World {
  fuzzing::FuzzPc machine;
  uint32_t mem_avail = 0;
  uint32_t max_avail = 0;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    w->machine = fuzzing::StartFuzzPc("gif_fuzz");
    // The run time never lowers its top: take the loader's blocks once first.
    const platform::FarPtr buffer = AlignedGetMem(kInputBufferBytes);
    platform::FarPtr table;
    platform::runtime::GetMem(table, kLzwTableBytes);
    platform::runtime::FreeMem(table, kLzwTableBytes);
    platform::runtime::FreeMem(buffer, kInputBufferBytes);
    w->mem_avail = platform::runtime::MemAvail();
    w->max_avail = platform::runtime::MaxAvail();
    return w;
  }();
  return *world;
}

// Whether some image descriptor the loader may find (it passes over stray
// bytes, so any separator byte past the screen descriptor) has the line's
// width and more rows than the picture area allows.
bool TooLarge(const uint8_t* data, size_t size, uint32_t width) {
  for (size_t at = 13; at + 8 < size; ++at) {
    if (data[at] == 0x2C && fuzzing::PeekLe16(data, size, at + 5) == width &&
        width * fuzzing::PeekLe16(data, size, at + 7) > fuzzing::kMaxPixels) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  const uint16_t width = fuzzing::GifLineWidth(data, size);
  if (TooLarge(data, size, width)) return -1;  // not worth its time, nor a place in the corpus
  fuzzing::PutInput(w.machine.dir / "F.GIF", data, size);
  ScreenState.LineWidth = width;
  const uint16_t row = fuzzing::GifFirstRow(data, size);
  RgbPalette palette{};
  const uint8_t result = LoadGif("F.GIF", row, palette);
  if (result > 4) std::abort();
  if (platform::runtime::MemAvail() != w.mem_avail ||
      platform::runtime::MaxAvail() != w.max_avail) {
    std::fprintf(stderr, "heap not given back\n");
    std::abort();
  }
  return 0;
}
