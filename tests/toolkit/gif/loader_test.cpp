// LoadGif on small files built by hand: the checks and their result codes, the
// colour table, and the LZW decoder's cases with codes worked out on paper.
#include <algorithm>

#include "platform/core/bus.h"
#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

using platform::FarPtr;

// CLR, then 8 single pixels: a row 8 pixels wide.
const std::vector<uint8_t> kEightPixels = Codes({kClear, 1, 2, 3, 4, 5, 6, 7, 8, kEnd});

class LoadGifTest : public GifFixture {
 protected:
  void SetUp() override {
    GifFixture::SetUp();
    TakeTheLoadersBlocksOnce();
    FillPalette(0xAA);
  }

  // Row y of a picture Width wide drawn from Row 0 (Width a multiple of 4).
  Bytes RowOf(uint16_t y, uint16_t width) const {
    Bytes row(width);
    for (uint16_t x = 0; x < width; ++x) row[x] = Peek(x & 3, y * (width / 4) + x / 4);
    return row;
  }
  bool PaletteUntouched() const { return PaletteIsAll(0xAA); }
  bool ScreenUntouched() const {
    for (int p = 0; p < 4; ++p) {
      for (uint32_t i = 0; i < 16000; ++i) {
        if (Peek(p, i) != 0) return false;
      }
    }
    return true;
  }
  uint8_t LoadSpec(const GifSpec& spec, uint16_t row = 0) {
    ScreenState.LineWidth = 8;
    Put("T.GIF", BuildGif(spec));
    return Load("T.GIF", row);
  }
};

GifSpec Eight() {
  GifSpec s;
  s.data = kEightPixels;
  return s;
}

TEST_F(LoadGifTest, Gif87aWithAGlobalTable) {
  const HeapView heap = HeapView::Now();
  EXPECT_EQ(LoadSpec(Eight()), kGifOk);
  EXPECT_EQ(RowOf(0, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  // Entry 0 is (0, 255, 0): 255 becomes 63; entry 3 is (3, 252, 3): 3 becomes 0.
  EXPECT_EQ(PaletteByte(0), 0);
  EXPECT_EQ(PaletteByte(1), 63);
  EXPECT_EQ(PaletteByte(9), 0);
  EXPECT_EQ(PaletteByte(10), 63);  // 252 shr 2
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(PaletteByte(i), TableByte(0, i / 3, i % 3) >> 2) << "byte " << i;
  }
  EXPECT_EQ(HeapView::Now(), heap);
}

TEST_F(LoadGifTest, ExtensionsBeforeTheImageArePassedOver) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"graphic control", {0x21, 0xF9, 4, 1, 10, 0, 5, 0}},
      {"comment", {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0}},
      {"empty comment", {0x21, 0xFE, 0}},
      {"plain text", {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0}},
      {"application",
       {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0}},
      {"zero bytes between blocks", {0, 0, 0}},
      {"graphic control and comment", {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x21, 0xFE, 1, 'x', 0}},
  };
  for (const Case& c : cases) {
    StartPc();
    FillPalette(0xAA);
    GifSpec s = Eight();
    s.version = "89a";
    s.before_image = c.bytes;
    EXPECT_EQ(LoadSpec(s), kGifOk) << c.what;
    EXPECT_EQ(RowOf(0, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8})) << c.what;
  }
}

TEST_F(LoadGifTest, RefusalsGiveTheirCodeAndTouchNothing) {
  struct Case {
    const char* what;
    GifSpec spec;
    uint8_t result;
  };
  auto with = [](auto change) {
    GifSpec s = Eight();
    change(s);
    return s;
  };
  const Case cases[] = {
      {"version 90a", with([](GifSpec& s) { s.version = "90a"; }), kGifUnsupported},
      {"version 87b", with([](GifSpec& s) { s.version = "87b"; }), kGifUnsupported},
      {"extension label 02h", with([](GifSpec& s) {
         s.before_image = {0x21, 0x02, 1, 0, 0};
       }),
       kGifUnsupported},
      {"16-entry table", with([](GifSpec& s) { s.global_bits = 4; }), kGifUnsupported},
      {"128-entry table", with([](GifSpec& s) { s.global_bits = 7; }), kGifUnsupported},
      {"16-entry local table over a 256-entry global one",
       with([](GifSpec& s) { s.local_bits = 4; }), kGifUnsupported},
      {"no colour table", with([](GifSpec& s) { s.global_bits = 0; }), kGifNoPicture},
      {"two pixels narrower than the line", with([](GifSpec& s) { s.width = 6; }), kGifUnsupported},
      {"wider than the line", with([](GifSpec& s) { s.width = 12; }), kGifUnsupported},
      {"code size 7", with([](GifSpec& s) { s.code_size = 7; }), kGifUnsupported},
      {"code size 9", with([](GifSpec& s) { s.code_size = 9; }), kGifUnsupported},
      {"trailer before the image, bytes after it", with([](GifSpec& s) {
         s.before_image = {0x3B, 0x00};
       }),
       kGifNoPicture},
  };
  for (const Case& c : cases) {
    StartPc();
    TakeTheLoadersBlocksOnce();
    FillPalette(0xAA);
    const HeapView heap = HeapView::Now();
    EXPECT_EQ(LoadSpec(c.spec), c.result) << c.what;
    EXPECT_TRUE(PaletteUntouched()) << c.what;
    EXPECT_TRUE(ScreenUntouched()) << c.what;
    EXPECT_EQ(HeapView::Now(), heap) << c.what;
  }
}

TEST_F(LoadGifTest, FilesThatAreNotGifOrEndEarly) {
  const Bytes good = BuildGif(Eight());
  struct Case {
    const char* what;
    Bytes bytes;
    uint8_t result;
  };
  const Case cases[] = {
      {"a bitmap", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0}, kGifNotGif},
      {"gif in lower case", {'g', 'i', 'f', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}, kGifNotGif},
      // A block read that would reach the file's end delivers nothing: no signature.
      {"empty file", {}, kGifNotGif},
      {"two bytes", {'G', 'I'}, kGifNotGif},
      {"header only", Bytes(good.begin(), good.begin() + 13), kGifReadError},
      {"cut inside the colour table", Bytes(good.begin(), good.begin() + 400), kGifReadError},
      {"cut in the image descriptor", Bytes(good.begin(), good.begin() + 13 + 768 + 5),
       kGifReadError},
      {"trailer as the file's last byte",
       [&] {
         Bytes b(good.begin(), good.begin() + 13 + 768);
         b.push_back(0x3B);
         return b;
       }(),
       kGifReadError},
  };
  for (const Case& c : cases) {
    StartPc();
    TakeTheLoadersBlocksOnce();
    ScreenState.LineWidth = 8;
    FillPalette(0xAA);
    const HeapView heap = HeapView::Now();
    Put("T.GIF", c.bytes);
    EXPECT_EQ(Load("T.GIF"), c.result) << c.what;
    EXPECT_TRUE(PaletteUntouched()) << c.what;
    EXPECT_TRUE(ScreenUntouched()) << c.what;
    EXPECT_EQ(HeapView::Now(), heap) << c.what;
  }
}

TEST_F(LoadGifTest, AMissingFileIsAReadError) {
  const HeapView heap = HeapView::Now();
  EXPECT_EQ(Load("NONE.GIF"), kGifReadError);
  EXPECT_EQ(Load("BAD NAME.GIF"), kGifReadError);
  EXPECT_TRUE(PaletteUntouched());
  EXPECT_EQ(HeapView::Now(), heap);
}

TEST_F(LoadGifTest, NamesAreMatchedAsDosMatchesThem) {
  Put("pic.gif", BuildGif(Eight()));
  ScreenState.LineWidth = 8;
  EXPECT_EQ(Load("PIC.GIF"), kGifOk);
}

TEST_F(LoadGifTest, ALocalTableTakesPrecedence) {
  GifSpec s = Eight();
  s.local_bits = 8;
  EXPECT_EQ(LoadSpec(s), kGifOk);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(PaletteByte(i), TableByte(s.local_seed, i / 3, i % 3) >> 2) << "byte " << i;
  }
  EXPECT_EQ(RowOf(0, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(LoadGifTest, ALocalTableWithoutAGlobalOne) {
  GifSpec s = Eight();
  s.global_bits = 0;
  s.local_bits = 8;
  EXPECT_EQ(LoadSpec(s), kGifOk);
  EXPECT_EQ(PaletteByte(0), TableByte(s.local_seed, 0, 0) >> 2);
}

TEST_F(LoadGifTest, TheFirstCodeAfterAClearIsOnePixelAndDefinesNothing) {
  // CLR 65 258: 258 is the code being defined (65's string and its first
  // pixel), so 65 65 65.
  GifSpec s = Eight();
  s.data = Codes({kClear, 65, 258, 259, 1, 2, kEnd});
  // 259 is again the code being defined: 258's string (65 65) and 65.
  EXPECT_EQ(LoadSpec(s), kGifOk);
  EXPECT_EQ(RowOf(0, 8), (Bytes{65, 65, 65, 65, 65, 65, 1, 2}));
}

TEST_F(LoadGifTest, TwoClearCodesInARow) {
  GifSpec s = Eight();
  s.data = Codes({kClear, kClear, 7, 258, 9, 10, 11, 12, 13, kEnd});
  EXPECT_EQ(LoadSpec(s), kGifOk);
  EXPECT_EQ(RowOf(0, 8), (Bytes{7, 7, 7, 9, 10, 11, 12, 13}));
}

TEST_F(LoadGifTest, AStringRunsOnIntoTheNextRow) {
  // a b 258=ab c 260=abc d 262=abcd e 264=abcde: the last string begins two
  // pixels before the end of a 16-pixel row.
  GifSpec s;
  s.width = 16;
  s.height = 2;
  s.data = Codes({kClear, 10, 11, 258, 12, 260, 13, 262, 14, 264, kEnd});
  ScreenState.LineWidth = 16;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  const Bytes row0 = {10, 11, 10, 11, 12, 10, 11, 12, 13, 10, 11, 12, 13, 14, 10, 11};
  EXPECT_EQ(RowOf(0, 16), row0);
  // Row 1 starts with the other three pixels; the end code leaves the rest as row 0 left it.
  Bytes row1 = row0;
  row1[0] = 12;
  row1[1] = 13;
  row1[2] = 14;
  EXPECT_EQ(RowOf(1, 16), row1);
}

TEST_F(LoadGifTest, ARowThatEndsAfterAStringKeepsThePreviousRowBeyondIt) {
  // Row 0 is 1..16, which defines 258 = 1 2 and 259 = 2 3. Row 1 is 258 and
  // then ends (end code, or an invalid code): the rest is row 0's.
  const Bytes row0 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes row1 = row0;
  struct Case {
    uint16_t last;
    uint8_t result;
  };
  for (const Case& c : {Case{kEnd, kGifOk}, Case{999, kGifNoPicture}}) {
    SCOPED_TRACE(c.last);
    GifSpec s;
    s.width = 16;
    s.height = 2;
    s.data =
        Codes({kClear, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 258, c.last, kEnd});
    ScreenState.LineWidth = 16;
    Put("T.GIF", BuildGif(s));
    EXPECT_EQ(Load("T.GIF"), c.result);
    EXPECT_EQ(RowOf(0, 16), row0);
    EXPECT_EQ(RowOf(1, 16), row1);
  }
}

TEST_F(LoadGifTest, LongStringsComeOutWhole) {
  // 10 11, then for k = 2 to 24: the code of the string 10 .. 10+k-1 (made by
  // the step before) and the single pixel 10+k. That string's code is
  // 258 + 2 (k - 2); the code after it (259 + 2 (k - 2)) is its last pixel
  // and 10. At the end, the code being defined: the last string and 10 again.
  Bytes expected = {10, 11};
  std::vector<uint16_t> codes = {kClear, 10, 11};
  const int longest = 24;
  for (int k = 2; k <= longest; ++k) {
    codes.push_back(static_cast<uint16_t>(258 + 2 * (k - 2)));
    codes.push_back(static_cast<uint16_t>(10 + k));
    for (int i = 0; i < k; ++i) expected.push_back(static_cast<uint8_t>(10 + i));
    expected.push_back(static_cast<uint8_t>(10 + k));
  }
  // The last entry made is 10 .. 10+longest (one longer than the last
  // string), then 10+longest and 10; the code after that is being defined.
  const auto defined = static_cast<uint16_t>(258 + 2 * (longest - 1));
  codes.push_back(defined);
  codes.push_back(static_cast<uint16_t>(defined + 2));
  for (int i = 0; i <= longest; ++i) expected.push_back(static_cast<uint8_t>(10 + i));
  for (int i = 0; i <= longest + 1; ++i) {
    expected.push_back(static_cast<uint8_t>(10 + (i <= longest ? i : 0)));
  }
  codes.push_back(kEnd);
  ASSERT_LT(codes.size(), 254u);  // all at 9 bits
  const auto width = static_cast<uint16_t>((expected.size() + 3) / 4 * 4);
  expected.resize(width, 0);
  CodePacker p;
  for (uint16_t code : codes) p.Put(code, 9);
  GifSpec s;
  s.width = width;
  s.data = p.Bytes();
  ScreenState.LineWidth = width;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  EXPECT_EQ(RowOf(0, width), expected);
}

TEST_F(LoadGifTest, CodeSizeGrowsAt512And1024And2048AndStaysAt12) {
  // A stream that defines entries up to the full table with codes of the
  // right widths: CLR, then pixel codes (each defines one entry), widths
  // growing as the decoder's next code reaches 512, 1024 and 2048.
  const int pixels = 5000;
  CodePacker p;
  p.Put(kClear, 9);
  int next = 258;
  int bits = 9;
  for (int i = 0; i < pixels; ++i) {
    p.Put(static_cast<uint16_t>(i % 251), bits);
    if (i > 0 && next < 4097) {
      ++next;
      if (next == (1 << bits) && bits < 12) ++bits;
    }
  }
  p.Put(kEnd, bits);
  GifSpec s;
  s.width = 1000;
  s.height = 5;
  s.data = p.Bytes();
  ScreenState.LineWidth = 1000;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  for (uint16_t y = 0; y < 5; ++y) {
    const Bytes row = RowOf(y, 1000);
    for (int x = 0; x < 1000; ++x) {
      ASSERT_EQ(row[x], (y * 1000 + x) % 251) << "row " << y << " x " << x;
    }
  }
}

TEST_F(LoadGifTest, AnInvalidCodeEndsTheRowAndTheLoadGoesOn) {
  // CLR 5 then 300 while the next code is 258: invalid. The next row decodes on.
  GifSpec s = Eight();
  s.height = 2;
  s.data = Codes({kClear, 5, 300, 6, 7, 8, 9, 10, 11, 12, 13, kEnd});
  EXPECT_EQ(LoadSpec(s), kGifNoPicture);
  EXPECT_EQ(RowOf(0, 8), (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(RowOf(1, 8), (Bytes{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(PaletteByte(1), 63);  // the palette was delivered before the data
}

TEST_F(LoadGifTest, RowsAfterTheEndOfTheFileKeepTheRowBuffer) {
  // One and a half rows of codes, the block terminator as the file's last byte.
  GifSpec s = Eight();
  s.height = 4;
  s.data = Codes({kClear, 1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24});
  s.trailer = false;
  EXPECT_EQ(LoadSpec(s), kGifOk);
  EXPECT_EQ(RowOf(0, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  for (uint16_t y = 1; y < 4; ++y) {
    EXPECT_EQ(RowOf(y, 8), (Bytes{21, 22, 23, 24, 5, 6, 7, 8})) << "row " << y;
  }
}

TEST_F(LoadGifTest, ACutInTheCompressedDataIsNoReadError) {
  GifSpec s;
  s.width = 8;
  s.height = 50;
  CodePacker p;
  p.Put(kClear, 9);
  for (int i = 0; i < 400; ++i) {
    p.Put(kClear, 9);
    p.Put(static_cast<uint16_t>(i & 0xFF), 9);
  }
  s.data = p.Bytes();  // 900 bytes: sub-blocks of 255, 255, 255 and 135
  Bytes file = BuildGif(s);
  file.resize(file.size() - 200);  // inside the third sub-block
  ScreenState.LineWidth = 8;
  const HeapView heap = HeapView::Now();
  Put("T.GIF", file);
  // The third sub-block is cut short: the decoder gets the bytes it still has.
  EXPECT_NE(Load("T.GIF"), kGifReadError);
  EXPECT_EQ(RowOf(0, 8), (Bytes{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(RowOf(20, 8), (Bytes{160, 161, 162, 163, 164, 165, 166, 167}));
  EXPECT_EQ(HeapView::Now(), heap);
}

TEST_F(LoadGifTest, ChainsThroughStaleTableEntriesEndAsInvalidCodes) {
  // The table's block is not cleared above code 258. Whatever the heap held
  // there (here: every Prefix 258, or every word FFFFh), a first code of 440
  // after the clear makes 258 point at 440: the chain must stop, not loop.
  struct Case {
    const char* what;
    uint16_t fill;
  };
  for (const Case c : {Case{"prefixes 258", 0x0102}, Case{"prefixes FFFFh", 0xFFFF}}) {
    StartPc();
    TakeTheLoadersBlocksOnce();
    platform::FillMem16(FarPtr{0x1000, 0}, 0x8000, c.fill);
    platform::FillMem16(FarPtr{0x2000, 0}, 0x8000, c.fill);
    GifSpec s = Eight();
    // 440 right after the clear is one pixel; 3 defines 258 as 440's string
    // and 3; 258 then leads to the stale entry 440.
    s.data = Codes({kClear, 440, 3, 258, kEnd});
    ScreenState.LineWidth = 8;
    const HeapView heap = HeapView::Now();
    Put("T.GIF", BuildGif(s));
    const uint8_t result = Load("T.GIF");
    EXPECT_EQ(result, kGifNoPicture) << c.what;
    EXPECT_EQ(HeapView::Now(), heap) << c.what;
  }
}

TEST_F(LoadGifTest, AFirstCodeLeftFromBeforeTheClearIsWalkedAsTheTableHoldsIt) {
  // A B 258=AB, then after the clear 258 is one pixel (its low byte, 2). The
  // next 258 is the code being defined: the old entry's string A B and 2, and
  // 258 becomes its own prefix; the 258 after that loops and is invalid.
  GifSpec s;
  s.width = 16;
  s.data = Codes({kClear, 65, 66, 258, kClear, 258, 258, 258, kEnd});
  ScreenState.LineWidth = 16;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF"), kGifNoPicture);
  EXPECT_EQ(RowOf(0, 16), (Bytes{65, 66, 65, 66, 2, 65, 66, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LoadGifTest, ATallerPictureRunsOnIntoTheNextPage) {
  // 8 pixels a row: 2 bytes of each plane a row; 300 rows in a 200-line page.
  GifSpec s;
  s.width = 8;
  s.height = 300;
  CodePacker p;
  p.Put(kClear, 9);
  for (int r = 0; r < 300; ++r) {
    for (int x = 0; x < 8; ++x) {
      p.Put(kClear, 9);  // a clear before every pixel keeps every code at 9 bits
      p.Put(static_cast<uint16_t>((r + x) & 0xFF), 9);
    }
  }
  p.Put(kEnd, 9);
  s.data = p.Bytes();
  ScreenState.LineWidth = 8;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  for (uint16_t r = 0; r < 300; ++r) {
    const Bytes row = RowOf(r, 8);
    for (int x = 0; x < 8; ++x) ASSERT_EQ(row[x], (r + x) & 0xFF) << "row " << r;
  }
}

TEST_F(LoadGifTest, RowsAreCountedFromA000NotFromTheActivePage) {
  SetActivePage(2);
  GifSpec s = Eight();
  ScreenState.LineWidth = 8;
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF", 64), kGifOk);
  // Row 64 of an 8-pixel line: segment A000h + 64 * 8 / 64 = A008h, offset 0.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Peek(x & 3, 0x80 + x / 4), x + 1) << "x " << x;
}

TEST_F(LoadGifTest, Row600OfA640LineLandsInTheSecondSuperVgaPage) {
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  GifSpec s;
  s.width = 640;
  s.height = 1;
  CodePacker p;
  p.Put(kClear, 9);
  for (int x = 0; x < 640; ++x) {
    p.Put(kClear, 9);
    p.Put(static_cast<uint16_t>(x & 0xFF), 9);
  }
  p.Put(kEnd, 9);
  s.data = p.Bytes();
  Put("T.GIF", BuildGif(s));
  EXPECT_EQ(Load("T.GIF", 600), kGifOk);
  // A000h + 600 * 640 / 64 = B770h: plane byte 17700h = 96000, row 600 of 160 bytes.
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(Peek(x & 3, 96000 + x / 4), x & 0xFF) << "x " << x;
  }
}

TEST_F(LoadGifTest, AHeapTooLowForTheBufferIsAReadError) {
  StartPc(66);  // 64008 bytes would leave fewer than 256 paragraphs
  const HeapView heap = HeapView::Now();
  ScreenState.LineWidth = 8;
  Put("T.GIF", BuildGif(Eight()));
  EXPECT_EQ(Load("T.GIF"), kGifReadError);
  // The buffer was taken and given back: as much memory is free as before. The
  // run time does not lower its top for a block given back there, though.
  EXPECT_EQ(platform::runtime::MaxAvail(), heap.max_avail);
  EXPECT_EQ(platform::runtime::MemAvail(), heap.mem_avail);
  EXPECT_TRUE(PaletteUntouched());
}

TEST_F(LoadGifTest, OnAFreshHeapTheLoadGivesBackAllItTook) {
  StartPc();
  const HeapView before = HeapView::Now();
  ScreenState.LineWidth = 8;
  Put("T.GIF", BuildGif(Eight()));
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  const HeapView after = HeapView::Now();
  EXPECT_EQ(after.max_avail, before.max_avail);
  EXPECT_EQ(after.mem_avail, before.mem_avail);
  // The run time never lowers its top: the blocks wait on the free list.
  EXPECT_EQ(Load("T.GIF"), kGifOk);
  EXPECT_EQ(HeapView::Now(), after);
}

TEST_F(LoadGifTest, TheTableBlockHoldsTheEntriesTheCodesMade) {
  // The loader takes the input buffer, then the table, as this does.
  StartPc();
  const FarPtr buffer = AlignedGetMem(kInputBufferBytes);
  FarPtr table;
  platform::runtime::GetMem(table, kLzwTableBytes);
  platform::runtime::FreeMem(table, kLzwTableBytes);
  platform::runtime::FreeMem(buffer, kInputBufferBytes);
  platform::FillMem8(table, 16388, 0xEE);
  GifSpec s = Eight();
  s.data = Codes({kClear, 65, 66, 258, 7, kEnd});  // 258 = 65 66, 259 = 66 65, 260 = 258 7
  ScreenState.LineWidth = 8;
  Put("T.GIF", BuildGif(s));
  ASSERT_EQ(Load("T.GIF"), kGifOk);
  auto prefix = [&](int code) { return platform::ReadMem16(table + 2u * code); };
  auto suffix = [&](int code) { return platform::ReadMem8(table + 2u * 4097 + code); };
  EXPECT_EQ(prefix(258), 65);
  EXPECT_EQ(suffix(258), 66);
  EXPECT_EQ(prefix(259), 66);
  EXPECT_EQ(suffix(259), 65);
  EXPECT_EQ(prefix(260), 258);
  EXPECT_EQ(suffix(260), 7);
  EXPECT_EQ(prefix(65), 0);  // set up for every code up to 258
  EXPECT_EQ(suffix(65), 65);
  EXPECT_EQ(prefix(261), 0xEEEE);  // never defined: as the heap held it
  EXPECT_EQ(suffix(261), 0xEE);
}

TEST_F(LoadGifTest, EveryPixelIsOneMapMaskWrite) {
  // The Map Mask is left as the last pixel of the last row set it: after 8
  // pixels, plane 0 again.
  EXPECT_EQ(LoadSpec(Eight()), kGifOk);
  EXPECT_EQ(pc_->vga().state().seq[2] & 0x0F, 0x01);
}

}  // namespace
}  // namespace gif_test
