// A fresh emulated PC in the unchained 320x200 mode for the player's tests,
// with a directory of its own for animation files, hand-built FLI/FLC pieces
// and readers of what the adapter holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/bus.h"
#include "platform/pc.h"
#include "tests/support/builders.h"
#include "tests/support/files.h"
#include "tests/support/pc_test.h"
#include "toolkit/colorio.h"
#include "toolkit/fli.h"
#include "toolkit/modes.h"

namespace fli_testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using support::Concat;
using support::Put16;
using support::Put32;

// A 6-byte chunk header (size includes it) and the data.
inline Bytes Chunk(uint16_t type, const Bytes& data) {
  Bytes b;
  Put32(b, static_cast<uint32_t>(data.size() + 6));
  Put16(b, type);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
// A 16-byte block header with the given magic and chunk count, and the body.
inline Bytes Block(const Bytes& body, uint16_t chunks, uint16_t magic = 0xF1FA) {
  Bytes b;
  Put32(b, static_cast<uint32_t>(body.size() + 16));
  Put16(b, magic);
  Put16(b, chunks);
  b.resize(16, 0);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// The 128-byte file header: magic, frame count, size, depth 8, speed.
inline Bytes FileHeader(uint16_t magic, uint16_t frames, uint16_t width, uint16_t height,
                        uint16_t speed) {
  Bytes b;
  Put32(b, 0);  // file size: never read
  Put16(b, magic);
  Put16(b, frames);
  Put16(b, width);
  Put16(b, height);
  Put16(b, 8);
  Put16(b, 0);
  Put16(b, speed);
  b.resize(128, 0);
  return b;
}

class FliPc : public support::PcTest {
 protected:
  FliPc() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           ("fli_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
            std::to_string(getpid()));  // other builds may run the same test at the same time
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Boot("svga");
  }
  ~FliPc() override {
    Stop();
    fs::remove_all(dir_);
  }

  void Boot(const std::string& adapter) {
    Start({.adapter = adapter, .current_directory = dir_, .toolkit = true, .unchained = true});
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    support::WriteBytes(dir_ / name, bytes);
  }

  const platform::vga::VgaState& vga() { return test_pc().state(); }
  uint8_t MapMask() { return test_pc().Seq(2); }

  uint8_t Pixel(int x, int y) { return test_pc().ActivePixel(x, y); }
  // The top-left w x h pixels of the active page, row by row.
  Bytes Picture(int w, int h) {
    Bytes b;
    b.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.push_back(Pixel(x, y));
    return b;
  }
  std::array<uint8_t, 768> Dac() { return test_pc().DacEntries(); }
  // Every DAC entry black, as a decoder that starts from nothing has it.
  void ClearDac() {
    platform::Out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) platform::Out(0x3C9, 0);
  }

  fs::path dir_;
};

}  // namespace fli_testing
