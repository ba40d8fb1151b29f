// The gif unit's buffered input: a 64000-byte window onto the file, moved by
// whole fills through DOS, with the end of the file as a sticky error.
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

// A byte pattern that differs from one 256-byte stretch to the next.
uint8_t Pattern(uint32_t i, uint8_t salt = 0) {
  return static_cast<uint8_t>(i * 13 + (i >> 8) + salt);
}

Bytes PatternFile(uint32_t size, uint8_t salt = 0) {
  Bytes b(size);
  for (uint32_t i = 0; i < size; ++i) b[i] = Pattern(i, salt);
  return b;
}

class InputTest : public GifFixture {
 protected:
  void TearDown() override {
    CloseInput();
    GifFixture::TearDown();
  }
  // After the open, the host file gets other contents: bytes that still come
  // out as the first pattern were served from the window, not from the disk.
  void OpenThenRewrite(uint32_t size) {
    Put("IN.BIN", PatternFile(size));
    OpenInput("IN.BIN");
    ASSERT_EQ(InputError, 0);
    Put("IN.BIN", PatternFile(size, 0x80));
  }
};

TEST_F(InputTest, AShortFileIsOneDiskRead) {
  OpenThenRewrite(1000);
  for (int32_t pos : {500, 0, 999 - 10, 17, 64}) {
    SeekInput(pos);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(ReadInputByte(), Pattern(pos + i)) << "position " << pos + i;
    }
  }
  EXPECT_EQ(InputError, 0);
}

TEST_F(InputTest, ByteReadsCrossTheBufferEndIntoANewWindow) {
  OpenThenRewrite(150000);
  SeekInput(63990);
  for (uint32_t i = 63990; i < 64000; ++i) EXPECT_EQ(ReadInputByte(), Pattern(i)) << i;
  // Byte 64000 comes from a fresh fill that starts there.
  for (uint32_t i = 64000; i < 64010; ++i) EXPECT_EQ(ReadInputByte(), Pattern(i, 0x80)) << i;
  EXPECT_EQ(InputError, 0);
}

TEST_F(InputTest, BlockReadsCopyInFileOrder) {
  struct Case {
    int32_t start;
    uint16_t count;
  };
  const Case cases[] = {
      {63990, 20}, {0, 1}, {1, 7}, {63999, 2}, {100, 3000}, {3, 64000}, {64000, 1}, {70001, 60001},
  };
  for (const Case& c : cases) {
    Put("IN.BIN", PatternFile(150000));
    OpenInput("IN.BIN");
    SeekInput(c.start);
    Bytes got(c.count + 2, 0xEE);
    ReadInputBlock(got.data(), c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(got[i], Pattern(c.start + i)) << "block at " << c.start << ", byte " << i;
    }
    EXPECT_EQ(got[c.count], 0xEE) << "block at " << c.start << ": nothing past Count";
    // The next byte follows the block.
    EXPECT_EQ(ReadInputByte(), Pattern(c.start + c.count)) << "block at " << c.start;
    EXPECT_EQ(InputError, 0);
    CloseInput();
  }
}

TEST_F(InputTest, TheLastByteIsDeliveredAndSetsTheError) {
  Put("IN.BIN", PatternFile(100));
  OpenInput("IN.BIN");
  SeekInput(99);
  EXPECT_EQ(ReadInputByte(), Pattern(99));
  EXPECT_EQ(InputError, -1);
  EXPECT_EQ(ReadInputByte(), 0);
  // Seeks and block reads do nothing now.
  SeekInput(10);
  EXPECT_EQ(ReadInputByte(), 0);
  uint8_t dest[4] = {1, 2, 3, 4};
  ReadInputBlock(dest, 4);
  EXPECT_EQ(dest[0], 1);
  EXPECT_EQ(dest[3], 4);
}

TEST_F(InputTest, TheLastByteOfALongFileAcrossAWindow) {
  Put("IN.BIN", PatternFile(128000));  // exactly two windows
  OpenInput("IN.BIN");
  SeekInput(127998);
  EXPECT_EQ(ReadInputByte(), Pattern(127998));
  EXPECT_EQ(InputError, 0);
  EXPECT_EQ(ReadInputByte(), Pattern(127999));
  EXPECT_EQ(InputError, -1);
}

TEST_F(InputTest, ASeekBackBeforeTheWindowReadsANewOne) {
  OpenThenRewrite(150000);
  SeekInput(100000);
  EXPECT_EQ(ReadInputByte(), Pattern(100000, 0x80));
  SeekInput(5000);  // outside the window that starts at 100000: a fresh fill
  EXPECT_EQ(ReadInputByte(), Pattern(5000, 0x80));
  EXPECT_EQ(InputError, 0);
}

TEST_F(InputTest, ASeekPastTheEndOutsideTheWindowGivesTheLastByte) {
  Put("IN.BIN", PatternFile(150000));
  OpenInput("IN.BIN");
  SeekInput(200000);
  EXPECT_EQ(InputError, 0);
  EXPECT_EQ(ReadInputByte(), Pattern(149999));
  EXPECT_EQ(InputError, -1);
}

TEST_F(InputTest, ASeekPastTheEndInsideTheWindowSetsTheErrorAtTheNextRead) {
  Put("IN.BIN", PatternFile(100));
  OpenInput("IN.BIN");
  SeekInput(150);
  EXPECT_EQ(InputError, 0);
  ReadInputByte();  // a byte of the buffer that is no file data
  EXPECT_EQ(InputError, -1);
}

TEST_F(InputTest, ABlockThatReachesTheLastByteIsNotDelivered) {
  Put("IN.BIN", PatternFile(100));
  OpenInput("IN.BIN");
  SeekInput(90);
  uint8_t dest[10];
  std::fill(std::begin(dest), std::end(dest), 0xEE);
  ReadInputBlock(dest, 10);
  EXPECT_EQ(dest[0], 0xEE);
  EXPECT_EQ(InputError, 0);
  ReadInputBlock(dest, 9);  // up to the byte before the last one
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dest[i], Pattern(90 + i));
  EXPECT_EQ(ReadInputByte(), Pattern(99));
  EXPECT_EQ(InputError, -1);
}

TEST_F(InputTest, AMissingFileSetsTheErrorAndTheBufferIsStillGivenBack) {
  TakeTheLoadersBlocksOnce();
  const HeapView heap = HeapView::Now();
  OpenInput("NOFILE.BIN");
  EXPECT_EQ(InputError, -1);
  EXPECT_EQ(ReadInputByte(), 0);
  CloseInput();
  EXPECT_EQ(HeapView::Now(), heap);
}

TEST_F(InputTest, OpenAndCloseUseOneHandleAndTheHeapAsTheyFoundThem) {
  Put("IN.BIN", PatternFile(70000));
  TakeTheLoadersBlocksOnce();
  const HeapView heap = HeapView::Now();
  for (int i = 0; i < 30; ++i) {  // more than DOS's 20 handles: every close gives one back
    OpenInput("IN.BIN");
    ASSERT_EQ(InputError, 0) << "open " << i;
    SeekInput(69000);
    EXPECT_EQ(ReadInputByte(), Pattern(69000));
    CloseInput();
  }
  EXPECT_EQ(HeapView::Now(), heap);
}

}  // namespace
}  // namespace gif_test
