// Inputs the fuzz targets (tests/fuzz/gif_fuzz.cpp) found crashing, leaking
// or slow, kept in crashes/ (gif_fuzz, the 320x200 mode) and crashes-large/
// (gif_large_fuzz, the SuperVGA 640x400 mode): each loads as its target loads
// it, on the line of its logical screen width from the row its background
// byte picks, and ends cleanly: a result from 0 to 4 and every heap block
// given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/fuzz/gif_choices.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

namespace fs = std::filesystem;

const fs::path kGifTests = fs::path(UNCHAINED_SOURCE_DIR) / "tests" / "toolkit" / "gif";

class CrashesTest : public GifFixture {
 protected:
  void LoadsCleanly(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
      for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    }
    if (files.empty()) GTEST_SKIP() << "no kept inputs in " << folder;
    std::sort(files.begin(), files.end());
    TakeTheLoadersBlocksOnce();
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      const Bytes bytes = ReadHostFile(file);
      Put("F.GIF", bytes);
      ScreenState.LineWidth = fuzzing::GifLineWidth(bytes.data(), bytes.size());
      const HeapView before = HeapView::Now();
      EXPECT_LE(Load("F.GIF", fuzzing::GifFirstRow(bytes.data(), bytes.size())), kGifUnsupported);
      EXPECT_EQ(HeapView::Now(), before) << "every block given back";
    }
  }
};

TEST_F(CrashesTest, EveryKeptInputLoadsCleanly) { LoadsCleanly(kGifTests / "crashes"); }

TEST_F(CrashesTest, EveryKeptLargeInputLoadsCleanlyInTheSuperVgaMode) {
  ASSERT_TRUE(InitSuperVga(0));
  LoadsCleanly(kGifTests / "crashes-large");
}

}  // namespace
}  // namespace gif_test
