// Frames per second of the FLI player into the emulated page against ffmpeg's
// FLIC decoder on the same file, KAVELORN.FLI (64 frames and the ring frame of
// 320x200), written once by our encoder into a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "toolkit/colorio.h"
#include "toolkit/fli.h"
#include "toolkit/modes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFfmpegLoops = 20;  // passes over the file per ffmpeg run, to spread its start-up

// The scratch directory holding KAVELORN.FLI, or empty if the encoder failed.
const fs::path& Animation() {
  static const fs::path dir = [] {
    const fs::path d =
        fs::temp_directory_path() / ("unchained_fli_bench_" + std::to_string(getpid()));
    fs::create_directories(d);
    const std::string command = std::string("'") + UNCHAINED_BIN_DIR + "/kavelorn' '" +
                                (d / "KAVELORN.FLI").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(d / "KAVELORN.FLI")) return fs::path();
    return d;
  }();
  return dir;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct CountingPort {
  platform::PortDevice adapter;
  uint64_t writes = 0;
  static uint8_t Read(void* self, uint16_t port) {
    const auto& a = static_cast<CountingPort*>(self)->adapter;
    return a.read(a.device, port);
  }
  static void Write(void* self, uint16_t port, uint8_t value) {
    auto* counter = static_cast<CountingPort*>(self);
    ++counter->writes;
    counter->adapter.write(counter->adapter.device, port, value);
  }
};

double MaskWritesPerFrame(platform::Machine& machine, FliFile& f) {
  constexpr int kFrames = 65;  // the file's 64 frames and its ring frame
  CountingPort counter{machine.ports().DeviceAt(0x3C5)};
  machine.ports().Map(0x3C5, 0x3C5, {&counter, &CountingPort::Read, &CountingPort::Write});
  for (int i = 0; i < kFrames; ++i) FliPlayFrame(f, nullptr);
  machine.ports().Map(0x3C5, 0x3C5, counter.adapter);
  return static_cast<double>(counter.writes) / kFrames;
}

void BM_FliPlayFrame(benchmark::State& state) {
  if (Animation().empty()) {
    state.SkipWithError("kavelorn did not write KAVELORN.FLI (build it first)");
    return;
  }
  ScreenState = ScreenStateRecord{};
  platform::PcConfig config;
  config.mouse = false;
  config.current_directory = Animation();
  config.runtime.mirror_stdout = false;
  auto pc = std::make_unique<platform::Pc>(config);
  InitColorIo();
  InitModes();
  InitUnchained();
  FliFile f;
  FliOpen(f, "KAVELORN.FLI", 65535);
  if (f.Flags != 0) {
    state.SkipWithError("FliOpen failed");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    FliPlayFrame(f, nullptr);
    ++frames;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // The bus work behind a frame, untimed: Map Mask writes (one per stored pixel)
  // over one pass of the file, counted in front of the adapter.
  state.counters["mask_writes/frame"] = MaskWritesPerFrame(pc->machine(), f);
  FliClose(f);
}
BENCHMARK(BM_FliPlayFrame);

// One ffmpeg run per iteration, decoding the file kFfmpegLoops times to the
// null muxer; timed around the process, and by ffmpeg's own real time.
void BM_FfmpegFlic(benchmark::State& state) {
  if (Animation().empty()) {
    state.SkipWithError("kavelorn did not write KAVELORN.FLI (build it first)");
    return;
  }
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  const std::string file = (Animation() / "KAVELORN.FLI").string();
  // Frames ffmpeg decodes in one pass: counted once from its per-frame checksums.
  const std::string crc =
      Run("ffmpeg -nostdin -v error -i '" + file + "' -f framecrc - 2>/dev/null");
  int64_t per_pass = 0;
  for (size_t at = 0; at < crc.size();) {
    const size_t end = crc.find('\n', at);
    if (crc[at] != '#') ++per_pass;
    at = end == std::string::npos ? crc.size() : end + 1;
  }
  const std::string command = "ffmpeg -nostdin -benchmark -v info -stream_loop " +
                              std::to_string(kFfmpegLoops - 1) + " -i '" + file +
                              "' -f null - 2>&1 | grep 'bench: utime'";
  int64_t frames = 0;
  double own_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Run(command);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    const size_t rtime = out.find("rtime=");
    if (rtime != std::string::npos) own_seconds += std::atof(out.c_str() + rtime + 6);
    frames += per_pass * kFfmpegLoops;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  if (own_seconds > 0) {
    state.counters["frames/s_ffmpeg_rtime"] = static_cast<double>(frames) / own_seconds;
  }
  state.counters["frames_per_run"] = static_cast<double>(per_pass * kFfmpegLoops);
}
BENCHMARK(BM_FfmpegFlic)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Animation().empty()) fs::remove_all(Animation());
  return 0;
}
