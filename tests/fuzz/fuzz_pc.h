// The PC a fuzz target runs on: no mouse, no console mirror, its current
// directory a scratch one of this process (in memory where the host has
// /dev/shm, as the input is written there once a run), in the unchained
// 320x200 mode.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "platform/pc.h"
#include "toolkit/colorio.h"
#include "toolkit/modes.h"

namespace fuzzing {

struct FuzzPc {
  std::filesystem::path dir;
  std::unique_ptr<platform::Pc> pc;
};

// The scratch directory, removed when the fuzzer exits (a crash leaves it).
inline std::filesystem::path& ScratchDir() {
  static std::filesystem::path dir;
  return dir;
}

inline FuzzPc StartFuzzPc(const std::string& name) {
  FuzzPc f;
  std::error_code error;
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
  f.dir = base / ("unchained_" + name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(f.dir);
  ScratchDir() = f.dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir(), ignored);
  });
  platform::PcConfig config;
  config.mouse = false;
  config.current_directory = f.dir;
  config.runtime.mirror_stdout = false;
  f.pc = std::make_unique<platform::Pc>(config);
  InitColorIo();
  InitModes();
  InitUnchained();
  return f;
}

// The picture area a target accepts: larger ones only cost time per pixel and
// reach no code the bounded ones do not.
inline constexpr uint32_t kMaxPixels = 320u * 200u;
// The bound of the large-picture target: the largest picture a mode shows.
inline constexpr uint32_t kMaxLargePixels = 640u * 480u;

inline uint16_t PeekLe16(const uint8_t* data, size_t size, size_t at) {
  return at + 1 < size ? static_cast<uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
}

// The input as the file the toolkit opens.
inline void PutInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzing
