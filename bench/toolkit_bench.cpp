// The palette, image and timer units on a fresh PC in the unchained 320x200
// mode. Besides host time each reports the virtual time one call stands for
// (virtual_us or virtual_ms) and host_per_virtual, host time over virtual time:
// below 1 the PC runs faster than the machine it stands for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/core/bus.h"
#include "platform/pc.h"
#include "platform/runtime/heap.h"
#include "toolkit/colorio.h"
#include "toolkit/image.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"

namespace {

using platform::Nanoseconds;
using Clock = std::chrono::steady_clock;

platform::PcConfig Quiet() {
  platform::PcConfig config;
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  return config;
}

// The toolkit's globals outlive one PC: each benchmark starts from program start.
void EnterUnchained() {
  ScreenState = ScreenStateRecord{};
  TickCount.set_raw(0);
  TimerInstalled = false;
  ChainAccumulator = 0;
  InitColorIo();
  InitModes();
  InitUnchained();
}

double HostNs(Clock::time_point since) {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count());
}

void SetCounters(benchmark::State& state, double host_ns, Nanoseconds virtual_ns, double unit) {
  const auto n = static_cast<double>(state.iterations());
  const auto v = static_cast<double>(virtual_ns);
  state.counters[unit == 1e3 ? "virtual_us" : "virtual_ms"] = v / unit / n;
  state.counters["host_per_virtual"] = v > 0 ? host_ns / v : 0;
}

// Two palettes far apart, so every step of a fade changes every component.
RgbPalette Ramp(bool up) {
  RgbPalette pal;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(up ? i & 63 : 63 - (i & 63));
    pal[i] = RgbColor{v, static_cast<uint8_t>(63 - v), static_cast<uint8_t>((v * 3) & 63)};
  }
  return pal;
}

void BM_FadeToPalette(benchmark::State& state) {
  platform::Pc pc(Quiet());
  EnterUnchained();
  const RgbPalette a = Ramp(true), b = Ramp(false);
  SetPaletteNoWait(a, 0, 255);
  bool to_b = true;
  Nanoseconds virtual_ns = 0;
  double host_ns = 0;
  for (auto _ : state) {
    const Nanoseconds start = pc.machine().now();
    const Clock::time_point host = Clock::now();
    FadeToPalette(to_b ? b : a, 0, 255, 1000);
    host_ns += HostNs(host);
    virtual_ns += pc.machine().now() - start;
    to_b = !to_b;
  }
  SetCounters(state, host_ns, virtual_ns, 1e6);
}
BENCHMARK(BM_FadeToPalette)->Unit(benchmark::kMillisecond);

void BM_FadeToBlack(benchmark::State& state) {
  platform::Pc pc(Quiet());
  EnterUnchained();
  const RgbPalette a = Ramp(true);
  Nanoseconds virtual_ns = 0;
  double host_ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetPaletteNoWait(a, 0, 255);  // something to fade from
    state.ResumeTiming();
    const Nanoseconds start = pc.machine().now();
    const Clock::time_point host = Clock::now();
    FadeToBlack(500);
    host_ns += HostNs(host);
    virtual_ns += pc.machine().now() - start;
  }
  SetCounters(state, host_ns, virtual_ns, 1e6);
}
BENCHMARK(BM_FadeToBlack)->Unit(benchmark::kMillisecond);

enum PutKind { kPut, kTransparent, kSolid };

// A 64x64 block taken from a patterned page and put back at X = 64 + x_mod_4, Y = 40.
void BM_PutImage64(benchmark::State& state) {
  const auto kind = static_cast<PutKind>(state.range(0));
  const auto x = static_cast<uint16_t>(64 + state.range(1));
  platform::Pc pc(Quiet());
  EnterUnchained();
  for (uint16_t y = 0; y < 200; ++y) {
    for (uint16_t px = 0; px < 320; ++px) {
      PutPixel(px, y, static_cast<uint8_t>((px * 7 + y) % 5 == 0 ? 0 : px + y));
    }
  }
  platform::FarPtr block;
  platform::runtime::GetMem(block, kImagePixels + 64 * 64);
  GetImage(10, 10, 73, 73, block);
  ScreenState.DrawColor = 12;
  Nanoseconds virtual_ns = 0;
  double host_ns = 0;
  for (auto _ : state) {
    const Nanoseconds start = pc.machine().now();
    const Clock::time_point host = Clock::now();
    switch (kind) {
      case kPut:
        PutImage(x, 40, block);
        break;
      case kTransparent:
        PutImageTransparent(x, 40, block);
        break;
      case kSolid:
        PutImageSolid(x, 40, block);
        break;
    }
    host_ns += HostNs(host);
    virtual_ns += pc.machine().now() - start;
  }
  SetCounters(state, host_ns, virtual_ns, 1e3);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64 * 64);
  platform::runtime::FreeMem(block, kImagePixels + 64 * 64);
}
BENCHMARK(BM_PutImage64)
    ->ArgNames({"kind", "x_mod_4"})
    ->ArgsProduct({{kPut, kTransparent, kSolid}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A page copied onto another through the latches, four pixels a byte, and a
// page flip, which waits for the vertical retrace: the copy's bus cycles and
// the wait's status polls against the virtual time they stand for.
void BM_CopyPage(benchmark::State& state) {
  platform::Pc pc(Quiet());
  EnterUnchained();
  Nanoseconds virtual_ns = 0;
  double host_ns = 0;
  for (auto _ : state) {
    const Nanoseconds start = pc.machine().now();
    const Clock::time_point host = Clock::now();
    CopyPage(0, 1);
    host_ns += HostNs(host);
    virtual_ns += pc.machine().now() - start;
  }
  SetCounters(state, host_ns, virtual_ns, 1e3);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ScreenState.PageBytes);
}
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond);

void BM_ShowPage(benchmark::State& state) {
  platform::Pc pc(Quiet());
  EnterUnchained();
  uint8_t page = 0;
  Nanoseconds virtual_ns = 0;
  double host_ns = 0;
  for (auto _ : state) {
    page ^= 1;
    const Nanoseconds start = pc.machine().now();
    const Clock::time_point host = Clock::now();
    ShowPage(page);
    host_ns += HostNs(host);
    virtual_ns += pc.machine().now() - start;
  }
  SetCounters(state, host_ns, virtual_ns, 1e6);
}
BENCHMARK(BM_ShowPage)->Unit(benchmark::kMicrosecond);

// Host ns per virtual ms of an idle PC, with and without the timer unit; set
// by the two benchmarks below and compared at the end.
double g_idle_ns_per_ms[2] = {0, 0};
double g_ticks_per_ms = 0;

// One virtual second of an idle PC, 1 ms per safe point: with the timer
// started the unit's handler runs 1000 times (and chains to the BIOS's 18
// times); without it only the BIOS's 18.2 Hz tick comes.
void BM_IdleSecond(benchmark::State& state) {
  const bool timer = state.range(0) != 0;
  platform::Pc pc(Quiet());
  EnterUnchained();
  if (timer) StartTimer();
  platform::Machine& m = pc.machine();
  constexpr int kMs = 1000;
  const uint64_t interrupts_before = m.interrupts_taken();
  const uint32_t ticks_before = TickCount.raw();
  double host_ns = 0;
  Nanoseconds virtual_ns = 0;
  for (auto _ : state) {
    const Nanoseconds start = m.now();
    const Clock::time_point host = Clock::now();
    for (int i = 0; i < kMs; ++i) m.SafePoint(platform::kNsPerMs);
    host_ns += HostNs(host);
    virtual_ns += m.now() - start;
  }
  const auto n = static_cast<double>(state.iterations());
  const auto interrupts = static_cast<double>(m.interrupts_taken() - interrupts_before);
  const auto ticks = static_cast<double>(TickCount.raw() - ticks_before);
  state.counters["interrupts"] = interrupts / n;
  state.counters["host_ns_per_interrupt"] = interrupts > 0 ? host_ns / interrupts : 0;
  state.counters["virtual_ms"] = static_cast<double>(virtual_ns) / 1e6 / n;
  state.counters["host_per_virtual"] = host_ns / static_cast<double>(virtual_ns);
  g_idle_ns_per_ms[timer ? 1 : 0] = host_ns / (n * kMs);
  if (timer) {
    g_ticks_per_ms = ticks / (n * kMs);
    StopTimer();
  }
}
BENCHMARK(BM_IdleSecond)->ArgName("timer")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_idle_ns_per_ms[0] > 0 && g_idle_ns_per_ms[1] > 0 && g_ticks_per_ms > 0) {
    // What the timer adds to an idle millisecond, spread over its ticks.
    std::printf("timer handler: %.0f host ns per tick (%.3f ticks per virtual ms)\n",
                (g_idle_ns_per_ms[1] - g_idle_ns_per_ms[0]) / g_ticks_per_ms, g_ticks_per_ms);
  }
  return 0;
}
