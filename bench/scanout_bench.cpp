// Scan-out cost against a plain copy of the frame's RGB bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/vga/scanout.h"

namespace {

using platform::vga::Frame;
using platform::vga::VgaState;

// Mode 13h's registers with chain-4 and doubleword addressing off: the unchained modes.
VgaState Unchained(uint32_t plane_size) {
  VgaState s;
  s.plane_size = plane_size;
  s.vram.resize(static_cast<size_t>(plane_size) * 4);
  for (size_t i = 0; i < s.vram.size(); ++i) s.vram[i] = static_cast<uint8_t>(i * 7 + i / 640);
  for (int i = 0; i < 768; ++i) s.dac[i] = static_cast<uint8_t>(i & 63);
  s.attr_index = 0x20;
  const uint8_t seq[] = {0x03, 0x01, 0x0F, 0x00, 0x06};
  const uint8_t crtc[] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                          0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                          0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
  std::memcpy(s.seq.data(), seq, sizeof seq);
  std::memcpy(s.crtc.data(), crtc, sizeof crtc);
  for (int i = 0; i < 16; ++i) s.attr[i] = static_cast<uint8_t>(i);
  s.attr[0x10] = 0x41;
  s.attr[0x12] = 0x0F;
  return s;
}

VgaState SuperVga640x400() {
  VgaState s = Unchained(0x20000);
  s.seq_extended_mode = platform::vga::kExtendedModeWide;
  s.crtc[0x09] = 0x40;
  s.crtc[0x13] = 0x50;
  return s;
}

VgaState Mode13h() {
  VgaState s = Unchained(0x10000);
  s.seq[0x04] = 0x0E;
  s.crtc[0x14] = 0x40;
  s.crtc[0x17] = 0xA3;
  return s;
}

void RenderBench(benchmark::State& bench, const VgaState& s) {
  Frame frame;
  uint64_t n = 0;
  // One frame before timing: the first one allocates and touches the pixel buffer,
  // as the memcpy side's buffers are touched before its loop.
  platform::vga::RenderFrame(s, n++, frame);
  for (auto _ : bench) {
    platform::vga::RenderFrame(s, n++, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
  bench.SetLabel(platform::vga::DescribeMode(s));
}

void BM_Render640x400(benchmark::State& bench) { RenderBench(bench, SuperVga640x400()); }
void BM_Render320x400Mode13h(benchmark::State& bench) { RenderBench(bench, Mode13h()); }

void BM_MemcpyRgb640x400(benchmark::State& bench) {
  std::vector<uint8_t> src(640 * 400 * 3, 0x5A), dst(640 * 400 * 3);
  for (auto _ : bench) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Render640x400);
BENCHMARK(BM_Render320x400Mode13h);
BENCHMARK(BM_MemcpyRgb640x400);

}  // namespace

BENCHMARK_MAIN();
