// A full-screen flood fill of 640x400 in 256 colours, two ways in one run: the
// SVGA256 driver's span fill, packed pixels through the banked VESA window,
// and the toolkit's queue fill in the planar SuperVGA mode, one Map Mask
// write per pixel. Besides host time each reports the virtual time one fill
// takes on the emulated PC (virtual_ms) and, for the driver, the window moves.
#include <benchmark/benchmark.h>

#include "platform/bgi/graph.h"
#include "platform/pc.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

namespace {

platform::PcConfig Quiet() {
  platform::PcConfig config;  // the svga profile: VESA 100h and 512 KB
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  return config;
}

void BM_DriverFloodFill(benchmark::State& state) {
  namespace bgi = platform::bgi;
  platform::Pc pc(Quiet());
  uint64_t moves = 0;
  const platform::FarPtr bios = pc.machine().GetVector(0x10);
  pc.machine().SetVector(0x10, pc.machine().RegisterHandler("count", [&](platform::Registers& r) {
    if (r.ax == 0x4F05 && r.bh() == 0) ++moves;
    pc.machine().CallFar(bios, r);
  }));
  int16_t driver = bgi::InstallUserDriver("SVGA256", nullptr), mode = 1;
  bgi::InitGraph(driver, mode, UNCHAINED_BIN_DIR);
  if (bgi::GraphResult() != bgi::kGrOk) {
    state.SkipWithError("no SVGA256.BGI in the bin directory");
    return;
  }
  bgi::SetFillStyle(bgi::kSolidFill, 12);
  platform::Nanoseconds virtual_ns = 0;
  uint64_t fill_moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bgi::ClearDevice();
    moves = 0;
    const platform::Nanoseconds start = pc.machine().now();
    state.ResumeTiming();
    bgi::FloodFill(320, 200, 10);
    virtual_ns += pc.machine().now() - start;
    fill_moves += moves;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["virtual_ms"] = static_cast<double>(virtual_ns) / 1e6 / n;
  state.counters["window_moves"] = static_cast<double>(fill_moves) / n;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 640 * 400);
  bgi::CloseGraph();
}
BENCHMARK(BM_DriverFloodFill)->Unit(benchmark::kMillisecond);

void BM_ToolkitFloodFill(benchmark::State& state) {
  platform::Pc pc(Quiet());
  ScreenState = ScreenStateRecord{};
  InitColorIo();
  InitModes();
  if (!InitSuperVga(0)) {
    state.SkipWithError("no 640x400 SuperVGA mode");
    return;
  }
  platform::Nanoseconds virtual_ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearPage();
    ScreenState.DrawColor = 12;
    const platform::Nanoseconds start = pc.machine().now();
    state.ResumeTiming();
    FloodFill(320, 200);
    virtual_ns += pc.machine().now() - start;
  }
  state.counters["virtual_ms"] =
      static_cast<double>(virtual_ns) / 1e6 / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 640 * 400);
  RestoreTextMode();
}
BENCHMARK(BM_ToolkitFloodFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
