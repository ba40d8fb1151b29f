// Each chunk decoder on hand-built one-frame files: where the pixels land in
// the planes, what reaches the DAC or the caller's palette.
#include <gtest/gtest.h>

#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

class ChunkTest : public FliPc {
 protected:
  // A 320x200 FLC whose first frame holds the given chunks; played once.
  uint8_t PlayOne(const Bytes& chunks, uint16_t count, RgbPalette* pal = nullptr) {
    WriteFile("ONE.FLC", Concat({FileHeader(0xAF12, 1, 320, 200, 0), Block(chunks, count)}));
    FliFile f;
    FliOpen(f, "ONE.FLC", 4096);
    EXPECT_EQ(f.Flags, 0);
    FliPlayFrame(f, pal);
    FliClose(f);
    return f.Flags;
  }
};

TEST_F(ChunkTest, ColourPacketOfCount0SetsAll256EntriesAndType4DropsTwoBits) {
  Bytes data;
  Put16(data, 1);     // one packet
  data.push_back(0);  // skip 0
  data.push_back(0);  // count 0: 256 entries
  for (int i = 0; i < 256; ++i) {
    data.push_back(i == 0 ? 252 : static_cast<uint8_t>(i));
    data.push_back(i == 0 ? 4 : 0);
    data.push_back(i == 0 ? 255 : 3);
  }
  EXPECT_EQ(PlayOne(Chunk(4, data), 1), FliPaletteChanged);
  const auto dac = Dac();
  EXPECT_EQ(dac[0], 63);
  EXPECT_EQ(dac[1], 1);
  EXPECT_EQ(dac[2], 63);
  for (int i = 1; i < 256; ++i) {
    ASSERT_EQ(dac[3 * i], i >> 2) << "entry " << i;
    ASSERT_EQ(dac[3 * i + 1], 0) << "entry " << i;
    ASSERT_EQ(dac[3 * i + 2], 0) << "entry " << i;
  }
}

TEST_F(ChunkTest, TwoColourPacketsChangeEntries2And6And7InTheDacAndInARecord) {
  Bytes data;
  Put16(data, 2);
  data.insert(data.end(), {2, 1, 10, 11, 12});              // skip 2, one entry: entry 2
  data.insert(data.end(), {3, 2, 20, 21, 22, 30, 31, 32});  // skip 3 from 3: entries 6, 7
  const auto before = Dac();
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record ? "palette record" : "DAC");
    RgbPalette pal;
    pal.fill(RgbColor{0xEE, 0xEE, 0xEE});
    EXPECT_EQ(PlayOne(Chunk(11, data), 1, record ? &pal : nullptr), FliPaletteChanged);
    std::array<uint8_t, 768> got{};
    if (record) {
      for (int e = 0; e < 256; ++e) {
        got[3 * e] = pal[e].Red;
        got[3 * e + 1] = pal[e].Green;
        got[3 * e + 2] = pal[e].Blue;
      }
      EXPECT_EQ(Dac(), before) << "the DAC is left alone";
    } else {
      got = Dac();
    }
    for (int e = 0; e < 256; ++e) {
      const uint8_t* expect = nullptr;
      static const uint8_t k2[3] = {10, 11, 12}, k6[3] = {20, 21, 22}, k7[3] = {30, 31, 32};
      if (e == 2) expect = k2;
      if (e == 6) expect = k6;
      if (e == 7) expect = k7;
      for (int c = 0; c < 3; ++c) {
        const uint8_t untouched = record ? 0xEE : before[3 * e + c];
        ASSERT_EQ(got[3 * e + c], expect ? expect[c] : untouched) << "entry " << e;
      }
    }
  }
}

TEST_F(ChunkTest, ByteDeltaRunOnLine10StartsInPlane1) {
  Bytes data;
  Put16(data, 10);                           // first line
  Put16(data, 1);                            // one line
  data.insert(data.end(), {1, 5, 0xFD, 9});  // one packet: skip 5, size -3, byte 9
  EXPECT_EQ(PlayOne(Chunk(12, data), 1), FliPictureChanged);
  EXPECT_EQ(pc().vga().PeekPlane(1, 10 * 80 + 1), 9) << "pixel 5: plane 1, offset 801";
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(Pixel(x, 10), x >= 5 && x <= 7 ? 9 : 0) << "x " << x;
    ASSERT_EQ(Pixel(x, 9), 0) << "x " << x;
    ASSERT_EQ(Pixel(x, 11), 0) << "x " << x;
  }
  EXPECT_EQ(MapMask(), 8) << "left as the last pixel (x 7, plane 3) set it";
}

TEST_F(ChunkTest, ByteDeltaSkipCarriesIntoTheNextByte) {
  Bytes data;
  Put16(data, 0);
  Put16(data, 1);
  // x 0 literal, then skip 3 from x 1 (plane bit 2) lands on x 4: plane 0, next byte.
  data.insert(data.end(), {2, 0, 1, 7, 3, 1, 8});
  EXPECT_EQ(PlayOne(Chunk(12, data), 1), FliPictureChanged);
  EXPECT_EQ(pc().vga().PeekPlane(0, 0), 7);
  EXPECT_EQ(pc().vga().PeekPlane(0, 1), 8);
  EXPECT_EQ(Pixel(1, 0), 0);
  EXPECT_EQ(Pixel(3, 0), 0);
}

TEST_F(ChunkTest, WordDeltaSkipWordDoesNotUseUpALine) {
  Bytes data;
  Put16(data, 2);                            // two lines
  Put16(data, 0x10000 - 5);                  // skip 5 lines
  Put16(data, 1);                            // line 5: one packet
  data.insert(data.end(), {0, 1, 3, 4});     // skip 0, one word: 3, 4
  Put16(data, 1);                            // line 6: one packet
  data.insert(data.end(), {2, 0xFE, 1, 2});  // skip 2, the word 1, 2 twice
  EXPECT_EQ(PlayOne(Chunk(7, data), 1), FliPictureChanged);
  EXPECT_EQ(Pixel(0, 5), 3);
  EXPECT_EQ(Pixel(1, 5), 4);
  EXPECT_EQ(Pixel(2, 5), 0);
  const uint8_t line6[] = {0, 0, 1, 2, 1, 2, 0};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Pixel(x, 6), line6[x]) << "x " << x;
  for (int y : {0, 4, 7}) EXPECT_EQ(Pixel(0, y), 0) << "line " << y;
}

TEST_F(ChunkTest, ByteRunSignsAreTheOppositeOfTheDelta) {
  Bytes data;
  // Line 0: (3, 7) a run, (-2, 1, 2) literals, (0, 99) one byte read, nothing stored, then (1, 5).
  data.insert(data.end(), {4, 3, 7, 0xFE, 1, 2, 0, 99, 1, 5});
  for (int y = 1; y < 200; ++y) data.push_back(0);  // the other lines: no packets
  EXPECT_EQ(PlayOne(Chunk(15, data), 1), FliPictureChanged);
  const uint8_t expect[] = {7, 7, 7, 1, 2, 5, 0};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Pixel(x, 0), expect[x]) << "x " << x;
}

TEST_F(ChunkTest, CopyStores64000BytesPlaneByPlane) {
  Bytes data(64100);
  for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 7 + k / 320);
  EXPECT_EQ(PlayOne(Chunk(16, data), 1), FliPictureChanged);
  for (int k = 0; k < 64000; k += 997) {
    ASSERT_EQ(pc().vga().PeekPlane(k % 4, k / 4), data[k]) << "byte " << k;
  }
  EXPECT_EQ(pc().vga().PeekPlane(3, 15999), data[63999]) << "the last: plane 3, byte 15999";
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc().vga().PeekPlane(p, 16000), 0) << "plane " << p;
  EXPECT_EQ(Pixel(319, 199), data[63999]);
}

TEST_F(ChunkTest, BlackClears16000BytesOfEachPlane) {
  for (int p = 0; p < 4; ++p) {
    platform::Out(0x3C4, 2);
    platform::Out(0x3C5, 0x0F);
  }
  platform::FillMem8(platform::FarPtr{0xA000, 0}, 16001, 0x55);
  EXPECT_EQ(PlayOne(Chunk(13, {}), 1), FliPictureChanged);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pc().vga().PeekPlane(p, 0), 0) << "plane " << p;
    EXPECT_EQ(pc().vga().PeekPlane(p, 15999), 0) << "plane " << p;
    EXPECT_EQ(pc().vga().PeekPlane(p, 16000), 0x55) << "plane " << p << ": the next page";
  }
  EXPECT_EQ(MapMask(), 0x0F);
}

}  // namespace
}  // namespace fli_testing
