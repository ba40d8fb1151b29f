// The PC a fuzz target runs on: no mouse, no console mirror, its current
// directory a scratch one of this process, in the unchained 320x200 mode.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "toolkit/colorio.h"
#include "toolkit/modes.h"

namespace fuzzing {

struct FuzzPc {
  std::filesystem::path dir;
  std::unique_ptr<platform::Pc> pc;
};

inline FuzzPc StartFuzzPc(const std::string& name) {
  FuzzPc f;
  f.dir = std::filesystem::temp_directory_path() /
          ("unchained_" + name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(f.dir);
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

// The input as the file the toolkit opens.
inline void PutInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzing
