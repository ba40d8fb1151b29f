// Where the loader puts rows and what it leaves alone: interlaced pictures,
// pictures taller than the CPU window onto video memory, a full LZW table
// that the data goes on using without a clear code, and the widest line.
// Pixels are compared with Pillow's decode (Debian's /usr/bin/python3).
#include <cstdlib>

#include "platform/core/bus.h"
#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

using platform::FarPtr;

class PlacementTest : public GifFixture {
 protected:
  void SetUp() override {
    GifFixture::SetUp();
    TakeTheLoadersBlocksOnce();
  }

  // Pillow's indices of a file, rows top to bottom as they are shown.
  Bytes PillowDecode(const std::string& name) {
    const std::string in = (dir_ / name).string();
    const std::string out = (dir_ / (name + ".raw")).string();
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "open(sys.argv[2], 'wb').write(im.tobytes())\" " +
        in + " " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadHostFile(out);
  }

  // Row y of a picture Width wide drawn from Row 0.
  Bytes RowOf(uint32_t y, uint32_t width) const {
    Bytes row(width);
    for (uint32_t x = 0; x < width; ++x) row[x] = Peek(x & 3, y * (width / 4) + x / 4);
    return row;
  }

  uint8_t Memory(uint32_t linear) const { return pc_->machine().memory().Peek(linear); }
};

// A clear before every pixel keeps every code at 9 bits; pixel (x, r) is f(x, r).
template <typename F>
Bytes SinglePixelCodes(uint32_t width, uint32_t height, F f) {
  CodePacker p;
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t x = 0; x < width; ++x) {
      p.Put(kClear, 9);
      p.Put(f(x, r), 9);
    }
  }
  p.Put(kEnd, 9);
  return p.Bytes();
}

TEST_F(PlacementTest, InterlacedRowsGoToTheirPlaces) {
  // Heights that end inside each of the four passes, and one row alone.
  struct Case {
    uint16_t height;
  };
  for (const Case c : {Case{1}, Case{2}, Case{5}, Case{13}, Case{29}, Case{200}}) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    StartPc();
    TakeTheLoadersBlocksOnce();
    GifSpec s;
    s.width = 8;
    s.height = c.height;
    s.interlace = true;
    // Stored row r is r + x: every stored row can be told apart.
    s.data = SinglePixelCodes(8, c.height, [](uint32_t x, uint32_t r) {
      return static_cast<uint16_t>((r * 3 + x) & 0xFF);
    });
    ScreenState.LineWidth = 8;
    Put("I.GIF", BuildGif(s));
    const Bytes want = PillowDecode("I.GIF");
    ASSERT_EQ(want.size(), 8u * c.height);
    EXPECT_EQ(Load("I.GIF"), kGifOk);
    for (uint32_t y = 0; y < c.height; ++y) {
      EXPECT_EQ(RowOf(y, 8), Bytes(want.begin() + 8 * y, want.begin() + 8 * (y + 1)))
          << "row " << y;
    }
  }
}

TEST_F(PlacementTest, InterlacedRowsByHand) {
  // Ten rows: stored order 0 8 | 4 | 2 6 | 1 3 5 7 9.
  GifSpec s;
  s.width = 4;
  s.height = 10;
  s.interlace = true;
  s.data = SinglePixelCodes(4, 10, [](uint32_t, uint32_t r) { return static_cast<uint16_t>(r); });
  ScreenState.LineWidth = 4;
  Put("I.GIF", BuildGif(s));
  EXPECT_EQ(Load("I.GIF"), kGifOk);
  const uint8_t stored_index_of_row[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};
  for (uint32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(RowOf(y, 4), Bytes(4, stored_index_of_row[y])) << "row " << y;
  }
}

TEST_F(PlacementTest, RowsPastThe64KWindowAreDropped) {
  // 320x900 from Row 0 in the 320x200 mode: 80 bytes a row, so rows 0 to 818
  // fit in A000h-AFFFh; row 819 would reach past AFFFh:000Fh.
  GifSpec s;
  s.width = 320;
  s.height = 900;
  s.data = SinglePixelCodes(
      320, 900, [](uint32_t x, uint32_t r) { return static_cast<uint16_t>((x + 7 * r) & 0xFF); });
  ScreenState.LineWidth = 320;
  Put("T.GIF", BuildGif(s));
  const Bytes want = PillowDecode("T.GIF");
  ASSERT_EQ(want.size(), 320u * 900);
  Bytes outside;
  for (uint32_t a = 0xB0000; a < 0xC0000; ++a) outside.push_back(Memory(a));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  for (uint32_t y = 0; y < 819; ++y) {
    ASSERT_EQ(RowOf(y, 320), Bytes(want.begin() + 320 * y, want.begin() + 320 * (y + 1)))
        << "row " << y;
  }
  // The last 16 bytes of each plane, where row 819 would have begun, stay 0.
  for (int p = 0; p < 4; ++p) {
    for (uint32_t i = 819 * 80; i < kPlaneBytes; ++i) {
      ASSERT_EQ(Peek(p, i), 0) << "plane " << p << " byte " << i;
    }
  }
  for (uint32_t a = 0xB0000; a < 0xC0000; ++a) {
    ASSERT_EQ(Memory(a), outside[a - 0xB0000]) << std::hex << "address " << a;
  }
}

TEST_F(PlacementTest, APictureFromALowRowStopsAtTheWindowsEnd) {
  // From Row 150 (segment A2EEh) rows would run on past AFFFh into the text
  // memory at B000h; they are dropped, and every row that fits is there.
  struct Case {
    uint16_t row;
    uint16_t height;
  };
  for (const Case c : {Case{150, 700}, Case{800, 30}, Case{819, 1}, Case{1000, 5}}) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " height " + std::to_string(c.height));
    StartPc();
    TakeTheLoadersBlocksOnce();
    GifSpec s;
    s.width = 320;
    s.height = c.height;
    s.data = SinglePixelCodes(320, c.height, [](uint32_t x, uint32_t r) {
      return static_cast<uint16_t>((x ^ r) & 0xFF);
    });
    ScreenState.LineWidth = 320;
    Put("T.GIF", BuildGif(s));
    Bytes outside;
    for (uint32_t a = 0xB0000; a < 0xC0000; ++a) outside.push_back(Memory(a));
    EXPECT_EQ(Load("T.GIF", c.row), kGifOk);
    for (uint32_t r = 0; r < c.height; ++r) {
      const uint32_t y = c.row + r;
      if ((y + 1) * 80 > kPlaneBytes) break;
      Bytes want(320);
      for (uint32_t x = 0; x < 320; ++x) want[x] = static_cast<uint8_t>(x ^ r);
      ASSERT_EQ(RowOf(y, 320), want) << "screen row " << y;
    }
    for (uint32_t a = 0xB0000; a < 0xC0000; ++a) {
      ASSERT_EQ(Memory(a), outside[a - 0xB0000]) << std::hex << "address " << a;
    }
  }
}

TEST_F(PlacementTest, The128KWindowTakesRowsUpToBfffh) {
  // The two-page 640x400 mode maps A000h-BFFFh: 160 bytes a row, 819 rows.
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  GifSpec s;
  s.width = 640;
  s.height = 300;
  s.data = SinglePixelCodes(
      640, 300, [](uint32_t x, uint32_t r) { return static_cast<uint16_t>((x + r) & 0xFF); });
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF", 600), kGifOk);
  for (uint32_t r = 0; r < 219; ++r) {
    for (uint32_t x = 0; x < 640; x += 7) {
      ASSERT_EQ(Peek(x & 3, (600 + r) * 160 + x / 4), (x + r) & 0xFF) << "row " << r << " x " << x;
    }
  }
  // Row 819 would have started at plane byte 131040 and ended past 131071.
  for (int p = 0; p < 4; ++p) {
    for (uint32_t i = 819 * 160; i < 0x20000; ++i) {
      ASSERT_EQ(Peek(p, i), 0) << "plane " << p << " byte " << i;
    }
  }
}

TEST_F(PlacementTest, DataGoesOnPastAFullTableWithoutAClear) {
  // One clear, then single-pixel codes until the table is full (each defines
  // an entry), then thousands more 12-bit codes that use the full table's
  // high entries: the table takes no more entries and the codes stay 12 bits.
  const uint32_t width = 1000;
  CodePacker p;
  p.Put(kClear, 9);
  int next = 258;
  int bits = 9;
  uint32_t pixels = 0;
  for (int i = 0; i < 3839; ++i) {  // defines 258 to 4095
    p.Put(static_cast<uint16_t>((i * 7) % 251), bits);
    ++pixels;
    if (i > 0) {
      ++next;
      if (next == (1 << bits) && bits < 12) ++bits;
    }
  }
  ASSERT_EQ(bits, 12);
  for (int i = 0; i < 9000; ++i) {
    const uint16_t code = i % 3 == 0   ? 4095
                          : i % 3 == 1 ? static_cast<uint16_t>(300 + i % 3000)
                                       : static_cast<uint16_t>(i % 256);
    p.Put(code, 12);
    pixels += code < 256 ? 1 : 2;  // every entry here is a pixel and one more
  }
  const uint16_t height = static_cast<uint16_t>(pixels / width);
  p.Put(kEnd, 12);
  GifSpec s;
  s.width = static_cast<uint16_t>(width);
  s.height = height;
  s.data = p.Bytes();
  ScreenState.LineWidth = static_cast<uint16_t>(width);
  Put("T.GIF", BuildGif(s));
  const Bytes want = PillowDecode("T.GIF");
  ASSERT_EQ(want.size(), width * height);

  // Where the loader's table will lie: the same two blocks in the same order.
  const FarPtr buffer = AlignedGetMem(kInputBufferBytes);
  FarPtr table;
  platform::runtime::GetMem(table, kLzwTableBytes);
  platform::runtime::FreeMem(table, kLzwTableBytes);
  platform::runtime::FreeMem(buffer, kInputBufferBytes);
  const uint32_t table_end = table.seg * 16u + table.ofs + 16388;
  for (uint32_t i = 0; i < 4096; ++i) {
    platform::WriteMem8(FarPtr{static_cast<uint16_t>(table_end >> 4), 0} + (table_end & 15) + i,
                        0x5A);
  }
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  for (uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(RowOf(y, width), Bytes(want.begin() + width * y, want.begin() + width * (y + 1)))
        << "row " << y;
  }
  for (uint32_t i = 0; i < 4096; ++i) {
    ASSERT_EQ(Memory(table_end + i), 0x5A) << "byte " << i << " after the table";
  }
}

TEST_F(PlacementTest, TheWidestFreeSizeLineFits) {
  // SetModeSize allows SuperVGA lines of up to 720 pixels: a picture that wide loads whole.
  ASSERT_TRUE(InitSuperVga(0));
  SetModeSize(720, 200);
  ASSERT_EQ(ScreenState.LineWidth, 720);
  GifSpec s;
  s.width = 720;
  s.height = 3;
  s.data = SinglePixelCodes(
      720, 3, [](uint32_t x, uint32_t r) { return static_cast<uint16_t>((x + 5 * r) & 0xFF); });
  Put("W.GIF", BuildGif(s));
  EXPECT_EQ(Load("W.GIF"), kGifOk);
  for (uint32_t r = 0; r < 3; ++r) {
    Bytes want(720);
    for (uint32_t x = 0; x < 720; ++x) want[x] = static_cast<uint8_t>((x + 5 * r) & 0xFF);
    EXPECT_EQ(RowOf(r, 720), want) << "row " << r;
  }
}

}  // namespace
}  // namespace gif_test
