// libFuzzer target: LoadGif on any bytes. The loader must return a result
// from 0 to 4, hand back every heap block it took and never crash or hang.
// Built twice: gif_fuzz in the unchained 320x200 mode on pictures of up to
// 64000 pixels, and gif_large_fuzz (UNCHAINED_GIF_LARGE) in the SuperVGA
// 640x400 mode with its 128 KB window on pictures of up to 640x480, slower
// per run but reaching the rows past 64 KB and the window's far edge.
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

#ifdef UNCHAINED_GIF_LARGE
constexpr bool kLarge = true;
constexpr const char* kName = "gif_large_fuzz";
#else
constexpr bool kLarge = false;
constexpr const char* kName = "gif_fuzz";
#endif
constexpr uint32_t kMaxPixels = kLarge ? fuzzing::kMaxLargePixels : fuzzing::kMaxPixels;

struct World {
  fuzzing::FuzzPc machine;
  uint32_t mem_avail = 0;
  uint32_t max_avail = 0;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    w->machine = fuzzing::StartFuzzPc(kName);
    if (kLarge && !InitSuperVga(0)) std::abort();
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
        width * fuzzing::PeekLe16(data, size, at + 7) > kMaxPixels) {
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
