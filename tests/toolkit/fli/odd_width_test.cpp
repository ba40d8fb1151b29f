// Odd-width FLC animations: a word-delta line word with bits 15-14 of 10
// carries the last pixel of its line in its low byte, and the line's packet
// count follows. Checked by hand and against ffmpeg's FLIC decoder.
#include <gtest/gtest.h>

#include "tests/toolkit/fli/ffmpeg_oracle.h"
#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

constexpr int kWidth = 319;
constexpr int kHeight = 200;

// Frame 1: a byte-run picture, each line a run of 127, 100 literal pixels and
// a run of the rest (92 of 319).
Bytes ByteRunPicture(int width) {
  Bytes data;
  for (int y = 0; y < kHeight; ++y) {
    data.push_back(3);
    data.push_back(127);
    data.push_back(static_cast<uint8_t>(y));
    data.push_back(static_cast<uint8_t>(-100));
    for (int x = 0; x < 100; ++x) data.push_back(static_cast<uint8_t>(x + y));
    data.push_back(static_cast<uint8_t>(width - 227));
    data.push_back(static_cast<uint8_t>(200 + y % 50));
  }
  return data;
}

// Frame 2: a word delta of four lines with last-pixel words.
Bytes WordDelta() {
  Bytes data;
  Put16(data, 4);       // four lines
  Put16(data, 0xFFFD);  // skip 3 lines
  // Line 3: last pixel ABh, then one packet: skip 10, two words 1 2 3 4.
  Put16(data, 0x80AB);
  Put16(data, 1);
  data.insert(data.end(), {10, 2, 1, 2, 3, 4});
  // Line 4: last pixel 77h, then one packet: skip 0, the word 5 6 three times.
  Put16(data, 0x8077);
  Put16(data, 1);
  data.insert(data.end(), {0, static_cast<uint8_t>(-3), 5, 6});
  // Line 5: its last pixel only, no packets.
  Put16(data, 0x8011);
  Put16(data, 0);
  // Skip 100 lines, then line 106: last pixel 0, one packet at the line's end.
  Put16(data, 0xFF9C);
  Put16(data, 0x8000);
  Put16(data, 1);
  data.insert(data.end(), {250, 1, 9, 9});  // pixels 250, 251
  return data;
}

// The lines that carry a last-pixel word.
constexpr int kLastPixelLines[] = {3, 4, 5, 106};

class OddWidthTest : public FliPc {
 protected:
  void WriteAnimation(int width = kWidth) {
    WriteFile("ODD.FLC", Concat({FileHeader(0xAF12, 2, static_cast<uint16_t>(width), kHeight, 0),
                                 Block(Chunk(15, ByteRunPicture(width)), 1),
                                 Block(Chunk(7, WordDelta()), 1)}));
  }
  // Each frame of ODD.FLC, `width` pixels wide, against ffmpeg's; with
  // `ffmpeg_keeps_last_pixels` ffmpeg's last pixels of the delta's lines must
  // be the previous frame's, and ours the words' bytes.
  void CompareWithFfmpeg(int width, bool ffmpeg_keeps_last_pixels) {
    const std::vector<DecodedFrame> ff = FfmpegFrames(dir_ / "ODD.FLC", width, kHeight);
    ASSERT_EQ(ff.size(), 2u);
    FliFile f;
    FliOpen(f, "ODD.FLC", 4096);
    ASSERT_EQ(f.Flags, 0);
    for (int k = 0; k < 2; ++k) {
      FliPlayFrame(f, nullptr);
      const Bytes ours = Picture(width, kHeight);
      Bytes theirs = ff[k].index;
      if (k == 1 && ffmpeg_keeps_last_pixels) {
        for (int y : kLastPixelLines) {
          const size_t i = static_cast<size_t>(y) * width + width - 1;
          EXPECT_EQ(theirs[i], ff[0].index[i]) << "ffmpeg keeps the last pixel of line " << y;
          theirs[i] = static_cast<uint8_t>(y == 3 ? 0xAB : y == 4 ? 0x77 : y == 5 ? 0x11 : 0);
        }
      }
      for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i], theirs[i])
            << "frame " << k + 1 << " pixel (" << i % width << ", " << i / width << ")";
      }
    }
    FliClose(f);
  }
};

TEST_F(OddWidthTest, LastPixelWordsSetPixel318AndThePacketsFollow) {
  WriteAnimation();
  FliFile f;
  FliOpen(f, "ODD.FLC", 4096);
  ASSERT_EQ(f.Flags, 0);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(Pixel(318, 3), 200 + 3);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(f.Flags, FliPictureChanged);
  FliClose(f);

  struct Expect {
    int x, y;
    uint8_t value;
  };
  const Expect kPixels[] = {
      {318, 3, 0xAB}, {10, 3, 1},    {11, 3, 2},      {12, 3, 3},     {13, 3, 4},
      {14, 3, 3},     {9, 3, 3},     {317, 3, 203},   {318, 4, 0x77}, {0, 4, 5},
      {1, 4, 6},      {4, 4, 5},     {5, 4, 6},       {6, 4, 4},      {318, 5, 0x11},
      {0, 5, 5},      {318, 106, 0}, {250, 106, 9},   {251, 106, 9},  {249, 106, 206},
      {318, 2, 202},  {318, 6, 206}, {318, 105, 205}, {0, 106, 106},
  };
  for (const Expect& e : kPixels) {
    EXPECT_EQ(Pixel(e.x, e.y), e.value) << "pixel (" << e.x << ", " << e.y << ")";
  }
  // Pixel 318 lies in plane 2 at byte 79 of its line; the next line starts at byte 80.
  EXPECT_EQ(pc().vga().PeekPlane(2, 3 * 80 + 79), 0xAB);
}

// ffmpeg stores a last-pixel byte at the end of its own padded row buffer, so
// with 319 pixels that byte never reaches its picture: there it keeps the
// previous frame's pixel, everywhere else the pictures are the same.
TEST_F(OddWidthTest, FramesEqualFfmpegsButForTheLastPixelsItDrops) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  WriteAnimation(kWidth);
  CompareWithFfmpeg(kWidth, true);
}

// 320 pixels fill ffmpeg's row exactly: there its last byte is pixel 319 too.
TEST_F(OddWidthTest, LastPixelWordsOfA320PixelAnimationEqualFfmpegs) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  WriteAnimation(320);
  CompareWithFfmpeg(320, false);
}

}  // namespace
}  // namespace fli_testing
