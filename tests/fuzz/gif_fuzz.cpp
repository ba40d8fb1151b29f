// libFuzzer target: LoadGif on any bytes. The loader must return a result
// from 0 to 4, hand back every heap block it took and never crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/heap.h"
#include "tests/fuzz/fuzz_pc.h"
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

// The first image's width and height, as a reader of the format finds its
// descriptor past the colour table and the extensions; false where the bytes
// end first or hold something else.
bool PeekImageSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
  if (size < 13) return false;
  size_t at = 13;
  if (data[10] & 0x80) at += size_t{3} << ((data[10] & 7) + 1);
  while (at < size) {
    if (data[at] == 0x2C) {
      if (at + 8 >= size) return false;
      width = fuzzing::PeekLe16(data, size, at + 5);
      height = fuzzing::PeekLe16(data, size, at + 7);
      return true;
    }
    if (data[at] != 0x21) return false;
    at += 2;
    while (at < size && data[at] != 0) at += data[at] + size_t{1};
    ++at;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t image_width = 0, image_height = 0;
  if (PeekImageSize(data, size, image_width, image_height) &&
      image_width * image_height > fuzzing::kMaxPixels) {
    return -1;  // not worth its time, nor a place in the corpus
  }
  World& w = TheWorld();
  fuzzing::PutInput(w.machine.dir / "F.GIF", data, size);
  // The logical screen width chooses the line, so that the fuzzer can reach the decoder.
  uint16_t width = 320;
  if (size >= 8) width = static_cast<uint16_t>(data[6] | (data[7] << 8));
  if (width == 0 || width > kRowBufferSize) width = 320;
  ScreenState.LineWidth = width;
  // The background colour byte picks the first row, so that rows also meet the window's end.
  const uint16_t row = size >= 12 ? static_cast<uint16_t>(data[11] * 4) : 0;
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
