// LoadGif of the demos' pictures into the emulated planar video memory,
// against giflib's DGifSlurp of the same files into host memory. The ratio
// comes out of one run: compare the times of each pair.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdlib>
#include <string>

#include "platform/pc.h"
#include "toolkit/colorio.h"
#include "toolkit/gif.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"

namespace {

const std::string kDataDir = UNCHAINED_DATA_DIR;

// A PC with its current directory on the demos' data, in the picture's mode.
struct Screen {
  std::unique_ptr<platform::Pc> pc;
  explicit Screen(bool super_vga) {
    platform::PcConfig config;
    config.mouse = false;
    config.current_directory = kDataDir;
    config.runtime.mirror_stdout = false;
    if (super_vga) config.adapter = *platform::vga::FindAdapterProfile("svga");
    pc = std::make_unique<platform::Pc>(config);
    ScreenState = ScreenStateRecord{};
    InitColorIo();
    InitModes();
    if (super_vga) {
      InitSuperVga(0);
    } else {
      InitUnchained();
      SetMode(6);
    }
  }
};

void LoadGifInto(benchmark::State& state, bool super_vga, const char* name, uint16_t width) {
  Screen screen(super_vga);
  if (ScreenState.LineWidth != width) {
    state.SkipWithError("the mode's line is not the picture's width");
    return;
  }
  RgbPalette palette{};
  for (auto _ : state) {
    if (LoadGif(name, 0, palette) != kGifOk) {
      state.SkipWithError("LoadGif failed");
      return;
    }
    benchmark::ClobberMemory();
  }
}

void GiflibSlurp(benchmark::State& state, const char* name) {
  const std::string path = kDataDir + "/" + name;
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib could not read the file");
      if (gif != nullptr) DGifCloseFile(gif, &error);
      return;
    }
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
}

void BM_LoadGif640x400(benchmark::State& state) { LoadGifInto(state, true, "SUPERVGA.GIF", 640); }
void BM_Giflib640x400(benchmark::State& state) { GiflibSlurp(state, "SUPERVGA.GIF"); }
void BM_LoadGif320x400(benchmark::State& state) { LoadGifInto(state, false, "LOADDEMO.GIF", 320); }
void BM_Giflib320x400(benchmark::State& state) { GiflibSlurp(state, "LOADDEMO.GIF"); }

BENCHMARK(BM_LoadGif640x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib640x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGif320x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib320x400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
