// The end of the file while a picture's data is read: a sub-block cut short
// gives the decoder the bytes it still has, so a truncated picture shows every
// pixel whose code lies in the file, and the rows after it keep the row buffer.
#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

uint8_t Pattern(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8)); }

using EndOfFileTest = GifFixture;

TEST_F(EndOfFileTest, ReadInputUpToGivesWhatTheFileStillHolds) {
  struct Case {
    uint32_t size;   // of the file
    int32_t start;   // the read position
    uint16_t count;  // asked for
    uint16_t given;
    bool at_end;  // InputError set after it
  };
  const Case cases[] = {
      {100, 90, 5, 5, false},
      {100, 90, 9, 9, false},   // up to the byte before the last
      {100, 90, 10, 10, true},  // the last byte too
      {100, 90, 200, 10, true},
      {100, 99, 1, 1, true},
      {100, 0, 0, 0, false},
      {150000, 63990, 255, 255, false},     // across the buffer's end
      {150000, 149990, 255, 10, true},      // from a window of its own
      {128000, 127900, 100, 100, true},     // to the end of the second window
      {128000, 63950, 64050, 64050, true},  // a whole window and more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("file of " + std::to_string(c.size) + ", " + std::to_string(c.count) +
                 " bytes from " + std::to_string(c.start));
    Bytes file(c.size);
    for (uint32_t i = 0; i < c.size; ++i) file[i] = Pattern(i);
    Put("IN.BIN", file);
    OpenInput("IN.BIN");
    SeekInput(c.start);
    Bytes got(c.count + 1u, 0xEE);
    EXPECT_EQ(ReadInputUpTo(got.data(), c.count), c.given);
    for (uint32_t i = 0; i < c.given; ++i) {
      ASSERT_EQ(got[i], Pattern(c.start + i)) << "byte " << i;
    }
    for (uint32_t i = c.given; i < got.size(); ++i) ASSERT_EQ(got[i], 0xEE) << "byte " << i;
    EXPECT_EQ(InputError, c.at_end ? -1 : 0);
    if (!c.at_end) {
      EXPECT_EQ(ReadInputByte(), Pattern(c.start + c.given));  // the next byte follows
    } else {
      uint8_t more = 0xEE;
      EXPECT_EQ(ReadInputUpTo(&more, 1), 0);  // nothing once the end was reached
      EXPECT_EQ(more, 0xEE);
    }
    CloseInput();
  }
}

TEST_F(EndOfFileTest, APictureCutInItsDataShowsEveryPixelWhoseCodeIsInTheFile) {
  // Pixel i is the codes CLR and i mod 256, 18 bits, after a first CLR: pixel
  // i's code ends at bit 9 + 18 (i + 1) of the data, whatever the sub-blocks.
  constexpr uint16_t kWidth = 8;
  constexpr uint16_t kHeight = 60;
  CodePacker p;
  p.Put(kClear, 9);
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    p.Put(kClear, 9);
    p.Put(static_cast<uint16_t>(i & 0xFF), 9);
  }
  GifSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.data = p.Bytes();  // 1082 bytes: four sub-blocks of 255 and one of 62
  ASSERT_EQ(s.data.size(), 1082u);
  const Bytes whole = BuildGif(s);
  const uint32_t data_start = 13 + 768 + 10 + 1;  // the first sub-block's size byte
  // Cuts inside sub-blocks, just after a size byte, at a size byte, in the last one.
  for (const uint32_t cut : {data_start + 2, data_start + 40, data_start + 255, data_start + 256,
                             data_start + 257, data_start + 300, data_start + 511, data_start + 700,
                             data_start + 1000, data_start + 1085}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    StartPc();
    TakeTheLoadersBlocksOnce();
    ScreenState.LineWidth = kWidth;
    Put("CUT.GIF", Bytes(whole.begin(), whole.begin() + cut));
    const HeapView heap = HeapView::Now();
    EXPECT_EQ(Load("CUT.GIF"), kGifOk);
    EXPECT_EQ(HeapView::Now(), heap);

    // The data bytes in the file: all but the size bytes, one before every 255.
    const uint32_t in_file = cut - data_start;
    const uint32_t data_bytes = in_file - (in_file + 255) / 256;
    const uint32_t bits = 8 * data_bytes;
    const uint32_t pixels = bits < 27 ? 0 : (bits - 9) / 18;
    Bytes want(kWidth * kHeight, 0);
    for (uint32_t i = 0; i < pixels; ++i) want[i] = static_cast<uint8_t>(i);
    // The row the data ends in is the row before beyond its last pixel, and so
    // is every row after it.
    for (uint32_t i = pixels; i < want.size(); ++i) want[i] = i < kWidth ? 0 : want[i - kWidth];
    for (uint16_t y = 0; y < kHeight; ++y) {
      Bytes row(kWidth);
      for (uint16_t x = 0; x < kWidth; ++x) row[x] = Peek(x & 3, y * (kWidth / 4) + x / 4);
      ASSERT_EQ(row, Bytes(want.begin() + y * kWidth, want.begin() + (y + 1) * kWidth))
          << "row " << y << " (" << pixels << " pixels in the file)";
    }
  }
}

}  // namespace
}  // namespace gif_test
