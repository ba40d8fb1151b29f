// Byte stores into planar video memory in write mode 0 through the CPU path,
// against a host memset of the same size. The ratios come out of one run:
// compare the per-byte times of the three benchmarks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/vga/vga.h"

namespace {

constexpr uint32_t kBytes = 64000;

struct PlanarScreen {
  platform::Machine machine;
  platform::vga::Vga vga{machine, *platform::vga::FindAdapterProfile("vga")};
  explicit PlanarScreen(uint8_t map_mask) {
    using platform::OutW;
    OutW(0x3C4, 0x0604);  // memory mode: chain-4 and odd/even off
    OutW(0x3CE, 0x0005);  // write mode 0, read mode 0
    OutW(0x3CE, 0x0506);  // graphics, A0000h-AFFFFh
    OutW(0x3C4, static_cast<uint16_t>(0x02 | map_mask << 8));
  }
};

void BM_FillMem8(benchmark::State& state) {
  PlanarScreen screen(static_cast<uint8_t>(state.range(0)));
  uint8_t value = 0;
  for (auto _ : state) {
    platform::FillMem8(platform::FarPtr{0xA000, 0}, kBytes, ++value);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_FillMem8)->Arg(0x0F)->Arg(0x01);

void BM_WriteMem8Loop(benchmark::State& state) {
  PlanarScreen screen(static_cast<uint8_t>(state.range(0)));
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    for (uint32_t i = 0; i < kBytes; ++i) {
      platform::WriteMem8(platform::FarPtr{0xA000, static_cast<uint16_t>(i)}, value);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_WriteMem8Loop)->Arg(0x0F)->Arg(0x01);

// The adapter's share of a store: the bus cycle without the CPU's clock and
// safe point.
void BM_AddressSpaceWriteLoop(benchmark::State& state) {
  PlanarScreen screen(static_cast<uint8_t>(state.range(0)));
  platform::AddressSpace& bus = screen.machine.memory();
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    for (uint32_t i = 0; i < kBytes; ++i) bus.Write(0xA0000 + i, value);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_AddressSpaceWriteLoop)->Arg(0x0F)->Arg(0x01);

// Planar drawing one pixel at a time, a Map Mask write, then the store: with
// the index written each time (Arg 0, as PutPixel does), or selected once and
// only the mask data written (Arg 1, the picture decoders' loop).
void BM_PixelWithMapMask(benchmark::State& state) {
  PlanarScreen screen(0x0F);
  const bool data_only = state.range(0) != 0;
  if (data_only) platform::Out(0x3C4, 0x02);
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    for (uint32_t x = 0; x < kBytes; ++x) {
      const auto mask = static_cast<uint8_t>(1 << (x & 3));
      if (data_only) {
        platform::Out(0x3C5, mask);
      } else {
        platform::OutW(0x3C4, static_cast<uint16_t>(0x02 | mask << 8));
      }
      platform::WriteMem8(platform::FarPtr{0xA000, static_cast<uint16_t>(x >> 2)}, value);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_PixelWithMapMask)->Arg(0)->Arg(1);

void BM_HostMemset(benchmark::State& state) {
  std::vector<uint8_t> buffer(kBytes);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(buffer.data(), ++value, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_HostMemset);

}  // namespace

BENCHMARK_MAIN();
