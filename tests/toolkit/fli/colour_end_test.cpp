// Colour packets that run past entry 255: the DAC's write index wraps round to
// entry 0, while a palette record ends at entry 255 and nothing past its 768
// bytes is touched.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

// One packet: skip 250, ten entries, so entries 250-255 and then 256-259.
Bytes TenFrom250() {
  Bytes data;
  Put16(data, 1);
  data.push_back(250);
  data.push_back(10);
  for (int j = 0; j < 10; ++j) {
    data.push_back(static_cast<uint8_t>(40 + 2 * j));
    data.push_back(static_cast<uint8_t>(4 * j));
    data.push_back(static_cast<uint8_t>(63 - j));
  }
  return data;
}

struct Case {
  const char* name;
  uint16_t type;
  uint8_t shift;  // 8-bit components lose their two low bits
};
constexpr Case kCases[] = {{"COLOR_256", 4, 2}, {"COLOR_64", 11, 0}};

class ColourEndTest : public FliPc {
 protected:
  uint8_t PlayOne(const Bytes& chunk, RgbPalette* pal) {
    WriteFile("ONE.FLC", Concat({FileHeader(0xAF12, 1, 320, 200, 0), Block(chunk, 1)}));
    FliFile f;
    FliOpen(f, "ONE.FLC", 4096);
    EXPECT_EQ(f.Flags, 0);
    FliPlayFrame(f, pal);
    FliClose(f);
    return f.Flags;
  }
};

TEST_F(ColourEndTest, TheDacIndexWrapsToEntry0) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearDac();
    EXPECT_EQ(PlayOne(Chunk(c.type, TenFrom250()), nullptr), FliPaletteChanged);
    const auto dac = Dac();
    for (int j = 0; j < 10; ++j) {
      const int e = (250 + j) % 256;
      EXPECT_EQ(dac[3 * e], (40 + 2 * j) >> c.shift) << "entry " << e;
      EXPECT_EQ(dac[3 * e + 1], (4 * j) >> c.shift) << "entry " << e;
      EXPECT_EQ(dac[3 * e + 2], (63 - j) >> c.shift) << "entry " << e;
    }
    for (int e = 4; e < 250; ++e) {
      ASSERT_EQ(dac[3 * e] | dac[3 * e + 1] | dac[3 * e + 2], 0) << "entry " << e;
    }
  }
}

TEST_F(ColourEndTest, ARecordStopsAtEntry255AndNothingPastItIsWritten) {
  // The record with guard bytes right behind it, as a caller's variables may lie.
  struct Guarded {
    RgbPalette pal;
    uint8_t guard[32];
  };
  static_assert(sizeof(Guarded) == 768 + 32);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto before = Dac();
    Guarded g;
    g.pal.fill(RgbColor{0xEE, 0xEE, 0xEE});
    std::memset(g.guard, 0xA5, sizeof g.guard);
    EXPECT_EQ(PlayOne(Chunk(c.type, TenFrom250()), &g.pal), FliPaletteChanged);
    for (int j = 0; j < 6; ++j) {
      const int e = 250 + j;
      EXPECT_EQ(g.pal[e].Red, (40 + 2 * j) >> c.shift) << "entry " << e;
      EXPECT_EQ(g.pal[e].Green, (4 * j) >> c.shift) << "entry " << e;
      EXPECT_EQ(g.pal[e].Blue, (63 - j) >> c.shift) << "entry " << e;
    }
    for (int e = 0; e < 250; ++e) {
      ASSERT_EQ(g.pal[e].Red, 0xEE) << "entry " << e << " does not receive the wrapped colours";
      ASSERT_EQ(g.pal[e].Green, 0xEE) << "entry " << e;
      ASSERT_EQ(g.pal[e].Blue, 0xEE) << "entry " << e;
    }
    for (uint8_t b : g.guard) ASSERT_EQ(b, 0xA5) << "a byte past the record was written";
    EXPECT_EQ(Dac(), before) << "the DAC is left alone";
  }
}

// A second packet after the end of the record is read past, not written.
TEST_F(ColourEndTest, APacketThatStartsPastEntry255ChangesNothingInARecord) {
  Bytes data;
  Put16(data, 2);
  data.insert(data.end(), {255, 1, 1, 2, 3});  // entry 255
  data.insert(data.end(), {4, 1, 7, 8, 9});    // entry 260: past the record
  RgbPalette pal;
  pal.fill(RgbColor{0xEE, 0xEE, 0xEE});
  EXPECT_EQ(PlayOne(Chunk(11, data), &pal), FliPaletteChanged);
  EXPECT_EQ(pal[255].Red, 1);
  EXPECT_EQ(pal[255].Green, 2);
  EXPECT_EQ(pal[255].Blue, 3);
  for (int e = 0; e < 255; ++e) ASSERT_EQ(pal[e].Red, 0xEE) << "entry " << e;
}

}  // namespace
}  // namespace fli_testing
