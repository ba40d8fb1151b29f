// The loader at its edges: an end code straight after a clear code, rows that
// end exactly at the end of the CPU window onto video memory, and a seek to
// the first byte past the input window.
#include <vector>

#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

// Every pixel as its own 9-bit code, with a clear code often enough that the
// table never reaches 512 entries and the code size stays 9.
std::vector<uint8_t> Literals(const Bytes& pixels) {
  CodePacker p;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % 250 == 0) p.Put(kClear, 9);
    p.Put(pixels[i], 9);
  }
  p.Put(kEnd, 9);
  return p.Bytes();
}

class GifEdgesTest : public GifFixture {
 protected:
  void SetUp() override {
    GifFixture::SetUp();
    TakeTheLoadersBlocksOnce();
  }
};

TEST_F(GifEdgesTest, AnEndCodeRightAfterAClearEndsThePictureThere) {
  // Three pixels, a clear, then the end: the rest of row 0 keeps the row
  // buffer's zeros and row 1 repeats row 0, as rows the data never reaches do.
  GifSpec s;
  s.height = 2;
  s.data = Codes({kClear, 1, 2, 3, kClear, kEnd});
  ScreenState.LineWidth = 8;
  Put("E.GIF", BuildGif(s));
  EXPECT_EQ(Load("E.GIF"), kGifOk);
  EXPECT_FALSE(GifReport.DataEnded) << "the file itself is whole";
  const Bytes row0 = {1, 2, 3, 0, 0, 0, 0, 0};
  for (uint32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(Peek(x & 3, x / 4), row0[x]) << "row 0 pixel " << x;
    EXPECT_EQ(Peek(x & 3, 2 + x / 4), row0[x]) << "row 1 pixel " << x;
  }
}

TEST_F(GifEdgesTest, ARowEndingExactlyAtTheVideoWindowsEndIsWritten) {
  // The 320x200 mode opens A000h-AFFFh. From Row on, `fit` rows reach the
  // window's last byte exactly; the row after them would pass it.
  struct Case {
    uint16_t width, row, fit;
  } cases[] = {{256, 1000, 24}, {512, 500, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    StartPc();
    TakeTheLoadersBlocksOnce();
    const uint16_t height = static_cast<uint16_t>(c.fit + 1);
    Bytes pixels(static_cast<size_t>(c.width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(1 + i % 251);
    GifSpec s;
    s.width = c.width;
    s.height = height;
    s.data = Literals(pixels);
    ScreenState.LineWidth = c.width;
    Put("W.GIF", BuildGif(s));
    ASSERT_EQ(Load("W.GIF", c.row), kGifOk);
    const uint32_t base = static_cast<uint32_t>(c.row) * c.width / 4;
    ASSERT_EQ(base + static_cast<uint32_t>(c.fit) * c.width / 4, 0x10000u);
    for (uint32_t y = 0; y < c.fit; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        ASSERT_EQ(Peek(x & 3, base + y * (c.width / 4) + x / 4), pixels[y * c.width + x])
            << "row " << y << " pixel " << x;
      }
    }
    // The dropped row neither wraps round to the window's start.
    for (int p = 0; p < 4; ++p) {
      for (uint32_t i = 0; i < c.width / 4u; ++i) ASSERT_EQ(Peek(p, i), 0) << p << ":" << i;
    }
  }
}

uint8_t PatternByte(uint32_t i, uint8_t salt) {
  return static_cast<uint8_t>(i * 13 + (i >> 8) + salt);
}

TEST_F(GifEdgesTest, ASeekToTheFirstBytePastTheWindowReadsANewOne) {
  Bytes file(150000);
  for (uint32_t i = 0; i < file.size(); ++i) file[i] = PatternByte(i, 0);
  Put("IN.BIN", file);
  OpenInput("IN.BIN");
  ASSERT_EQ(InputError, 0);
  // New contents after the open: bytes of the second pattern came from a fresh fill.
  for (uint32_t i = 0; i < file.size(); ++i) file[i] = PatternByte(i, 0x80);
  Put("IN.BIN", file);
  const int32_t past = kInputBufferBytes;
  SeekInput(100);
  EXPECT_EQ(ReadInputByte(), PatternByte(100, 0)) << "from the first window";
  // A seek, not a read, to the window's end: a read there would move the window itself.
  SeekInput(past);
  for (int32_t i = past; i < past + 4; ++i) EXPECT_EQ(ReadInputByte(), PatternByte(i, 0x80)) << i;
  EXPECT_EQ(InputError, 0);
  CloseInput();
}

}  // namespace
}  // namespace gif_test
