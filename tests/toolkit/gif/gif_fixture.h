// A PC in the unchained 320x200 mode with a scratch current directory for
// picture files, and the views of video memory and the heap the tests compare.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/runtime/heap.h"
#include "tests/support/files.h"
#include "tests/support/test_pc.h"
#include "toolkit/colorio.h"
#include "toolkit/gif.h"
#include "toolkit/gif_input.h"
#include "toolkit/gif_lzw.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"

namespace gif_test {

using Bytes = std::vector<uint8_t>;
inline constexpr uint32_t kPlaneBytes = 0x10000;  // what segment A000h reaches of each plane

inline Bytes ReadHostFile(const std::filesystem::path& path) { return support::ReadBytes(path); }
inline void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes) {
  support::WriteBytes(path, bytes);
}

// The heap as a program sees it, to show that a load gave back all it took.
struct HeapView {
  uint32_t max_avail = 0;
  uint32_t mem_avail = 0;
  uint16_t top_segment = 0;
  std::map<uint32_t, uint32_t> free_blocks;

  static HeapView Now() {
    auto& heap = platform::runtime::Runtime::Current().heap();
    return {platform::runtime::MaxAvail(), platform::runtime::MemAvail(),
            platform::runtime::HeapTopSegment(), heap.free_blocks()};
  }
  bool operator==(const HeapView&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const HeapView& h) {
  return os << "MaxAvail " << h.max_avail << ", MemAvail " << h.mem_avail << ", top segment "
            << h.top_segment << ", " << h.free_blocks.size() << " free blocks";
}

class GifFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("unchained_gif_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    StartPc();
  }
  void TearDown() override {
    pc_.reset();
    std::filesystem::remove_all(dir_);
  }

  // A fresh PC (heap, video memory) in the 320x200 unchained mode.
  void StartPc(uint32_t heap_kb = 0) {
    pc_.reset();
    pc_ = std::make_unique<support::TestPc>(support::TestPcOptions{.mouse = false,
                                                                   .current_directory = dir_,
                                                                   .heap_kb = heap_kb,
                                                                   .toolkit = true,
                                                                   .unchained = true});
  }

  // The heap never lowers its top, so the first load raises it once. Taking
  // the loader's two blocks here first makes every load leave it unchanged.
  static void TakeTheLoadersBlocksOnce() {
    const platform::FarPtr buffer = AlignedGetMem(kInputBufferBytes);
    platform::FarPtr table;
    platform::runtime::GetMem(table, kLzwTableBytes);
    platform::runtime::FreeMem(table, kLzwTableBytes);
    platform::runtime::FreeMem(buffer, kInputBufferBytes);
  }

  void Put(const std::string& name, const Bytes& bytes) { WriteHostFile(dir_ / name, bytes); }

  uint8_t Load(const std::string& name, uint16_t row = 0) { return LoadGif(name, row, palette_); }

  // Byte i of the palette as it lies in memory: entry i / 3, component i % 3.
  uint8_t PaletteByte(int i) const {
    const RgbColor& c = palette_[i / 3];
    return i % 3 == 0 ? c.Red : i % 3 == 1 ? c.Green : c.Blue;
  }
  void FillPalette(uint8_t value) { palette_.fill(RgbColor{value, value, value}); }
  bool PaletteIsAll(uint8_t value) const {
    for (int i = 0; i < 768; ++i) {
      if (PaletteByte(i) != value) return false;
    }
    return true;
  }

  uint8_t Peek(int plane, uint32_t offset) const { return pc_->PlaneByte(plane, offset); }

  std::array<Bytes, 4> Planes() const {
    std::array<Bytes, 4> planes;
    for (int p = 0; p < 4; ++p) {
      planes[p].resize(kPlaneBytes);
      for (uint32_t i = 0; i < kPlaneBytes; ++i) planes[p][i] = Peek(p, i);
    }
    return planes;
  }

  // Pixel x of row r of a picture Width wide drawn from Row 0: plane x and 3,
  // byte x div 4 of a row that starts Width div 4 bytes after the last. Rows
  // that would reach past the 64 KB window stay out. A width that is no
  // multiple of 4 makes rows share a byte: the row written later wins, so an
  // interlaced picture's rows are laid in the order of its passes.
  static std::array<Bytes, 4> PlanarLayout(const Bytes& indices, uint32_t width, uint32_t height,
                                           bool interlaced = false) {
    std::vector<uint32_t> order;
    if (interlaced) {
      for (const auto& [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}}) {
        for (uint32_t r = start; r < height; r += step) order.push_back(r);
      }
    } else {
      for (uint32_t r = 0; r < height; ++r) order.push_back(r);
    }
    std::array<Bytes, 4> planes;
    for (auto& p : planes) p.assign(kPlaneBytes, 0);
    for (const uint32_t r : order) {
      if (r * (width / 4) + (width + 3) / 4 > kPlaneBytes) continue;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t offset = r * (width / 4) + x / 4;
        planes[x & 3][offset] = indices[r * width + x];
      }
    }
    return planes;
  }

  std::filesystem::path dir_;
  std::unique_ptr<support::TestPc> pc_;
  RgbPalette palette_{};
};

}  // namespace gif_test
