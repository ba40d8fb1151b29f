// Inputs the fuzz target (tests/fuzz/fli_fuzz.cpp) found crashing or slow,
// kept in crashes/: each plays as the target plays it, six frames with the
// colours into the DAC and into a palette record in turn, and ends cleanly:
// only the three Flags bits, every heap block given back, nothing written
// outside the active page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/heap.h"
#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

const fs::path kCrashes = fs::path(UNCHAINED_SOURCE_DIR) / "tests" / "toolkit" / "fli" / "crashes";

class CrashesTest : public FliPc {};

TEST_F(CrashesTest, EveryKeptInputPlaysCleanly) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kCrashes)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  SetActivePage(1);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    fs::copy_file(file, dir_ / "F.FLI", fs::copy_options::overwrite_existing);
    platform::Out(0x3C4, 2);
    platform::Out(0x3C5, 0x0F);
    platform::FillMem8(platform::FarPtr{0xA000, 0}, 0x10000, 0x5A);
    const uint32_t free_before = platform::runtime::MemAvail();
    FliFile f;
    FliOpen(f, "F.FLI", 4096);
    EXPECT_EQ(f.Flags & ~FliError, 0);
    if (f.Flags == 0) {
      RgbPalette pal{};
      for (int i = 0; i < 6; ++i) {
        FliPlayFrame(f, i % 2 ? &pal : nullptr);
        EXPECT_EQ(f.Flags & ~(FliError | FliPaletteChanged | FliPictureChanged), 0) << "call " << i;
      }
    }
    FliClose(f);
    EXPECT_EQ(platform::runtime::MemAvail(), free_before) << "every buffer given back";
    for (int p = 0; p < 4; ++p) {
      for (uint32_t at : {0u, 8000u, 15999u, 32000u, 40000u, 47999u, 48000u, 65535u}) {
        ASSERT_EQ(pc().vga().PeekPlane(p, at), 0x5A) << "plane " << p << " byte " << at;
      }
    }
  }
}

// What the slow finds do: a colour chunk too large to be held whole, read from
// the stream, claims 65535 packets, and the file ends inside the first. The
// packet is finished with zeros; then the chunk ends with the file, where
// zeros would have read as packets of 256 black entries each.
TEST_F(CrashesTest, AStreamedColourChunkEndsWhereTheFileEnds) {
  Bytes chunk;
  Put32(chunk, 0x20000);  // 128 KB claimed
  Put16(chunk, 11);
  Put16(chunk, 0xFFFF);
  chunk.insert(chunk.end(), {0, 2, 10, 20, 30});  // entry 0, then the file ends in entry 1
  Bytes block;
  Put32(block, 0x30000);
  Put16(block, 0xF1FA);
  Put16(block, 1);
  block.resize(16, 0);
  WriteFile("CUT.FLI", Concat({FileHeader(0xAF11, 1, 320, 200, 5), block, chunk}));
  platform::Out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) platform::Out(0x3C9, 33);
  FliFile f;
  FliOpen(f, "CUT.FLI", 4096);
  ASSERT_EQ(f.Flags, 0);
  FliPlayFrame(f, nullptr);
  FliClose(f);
  EXPECT_TRUE(f.Flags & FliPaletteChanged);
  const auto dac = Dac();
  EXPECT_EQ(dac[0], 10);
  EXPECT_EQ(dac[1], 20);
  EXPECT_EQ(dac[2], 30);
  for (int c = 3; c < 6; ++c) EXPECT_EQ(dac[c], 0) << "entry 1 is finished with zeros";
  for (int e = 2; e < 256; ++e) {
    ASSERT_EQ(dac[3 * e] & dac[3 * e + 1] & dac[3 * e + 2], 33) << "entry " << e;
  }
}

}  // namespace
}  // namespace fli_testing
