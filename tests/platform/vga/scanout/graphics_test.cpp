/*
 * Each test builds a VgaState with a mode helper, gives the DAC entries distinguishable colours,
 * writes a picture into video memory and has RenderFrame turn it into a Frame. The expected pixels
 * come from the formula that drew the picture, so an error in addressing, panning, line repetition
 * or palette lookup shows up as a wrong colour at a known place. ExpectFrame does the comparison
 * for most tests, while TwoPages and PageColour are a matching pair that writes and predicts one
 * two-page picture. Registers are changed after the mode helper has run and before RenderFrame
 * reads them. The last tests cover buffer reuse, random registers and empty memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/vga/scanout.h"
#include "tests/platform/vga/scanout/vga_modes.h"

namespace platform::vga {
namespace {

using namespace testing;

// Compares every pixel with the expectation; reports the first few that differ.
// Only the first `rows` scan lines are compared when it is given.
void ExpectFrame(const Frame& f, int width, int height,
                 const std::function<uint32_t(int x, int y)>& expected, const std::string& what,
                 int rows = -1) {
  // A failed ASSERT returns from this helper only, so the calling test goes on with its next case.
  // The three checks must come before the loop, because it indexes pixels by width and row.
  ASSERT_EQ(f.width, width) << what;
  ASSERT_EQ(f.height, height) << what;
  ASSERT_EQ(f.pixels.size(), static_cast<size_t>(width) * height) << what;
  if (rows < 0) rows = height;
  // Both loops test the count, so a completely wrong picture gives five messages instead of one
  // for each of its 128,000 or more pixels.
  int reported = 0;
  for (int y = 0; y < rows && reported < 5; ++y) {
    for (int x = 0; x < width && reported < 5; ++x) {
      const uint32_t want = expected(x, y);
      const uint32_t got = f.pixels[static_cast<size_t>(y) * width + x];
      if (got != want) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                      << ", expected " << want;
        ++reported;
      }
    }
  }
}

TEST(Dac, SixBitComponentsExpandToEightBits) {
  struct Case {
    uint8_t v6;
    uint8_t v8;
  };
  // The top two bits of the 6-bit value fill the two low bits: 0 stays black, 63 is full.
  const Case cases[] = {{0, 0x00}, {1, 0x04}, {16, 0x41}, {21, 0x55}, {32, 0x82}, {63, 0xFF}};
  for (const Case& c : cases) {
    VgaState s = Mode13h();
    // Red carries the value under test, green is 0 and blue is full, which also fixes the channel
    // order: red in bits 16-23, blue in bits 0-7.
    SetDac(s, 7, c.v6, 0, 63);
    s.vram[0] = 7;
    Frame f;
    RenderFrame(s, 0, f);
    // For 21 (010101b) the red byte is 21 << 2 = 54h plus 21 >> 4 = 1, so 55h and the pixel is
    // 5500FFh.
    EXPECT_EQ(f.pixels[0], (uint32_t{c.v8} << 16) | 0xFF) << "6-bit value " << int(c.v6);
  }
}

TEST(Mode13h, ColourChartAcrossAllRowsOfTheChainedPicture) {
  VgaState s = Mode13h();
  SetDistinctPalette(s);
  // 256 bars across the 320 columns, each row shifted by one colour, written as chain-4 stores.
  auto image = [](int x, int y) { return static_cast<uint8_t>((x * 256 / 320 + y) & 0xFF); };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) PutChained(s, static_cast<uint32_t>(y * 320 + x), image(x, y));
  }
  Frame f;
  RenderFrame(s, 0, f);
  // Each of the 200 rows fills two of the 400 scan lines.
  ExpectFrame(
      f, 320, 400, [&](int x, int y) { return DistinctColour(image(x, y / 2)); }, "mode 13h chart");
  // The height described is in scan lines, so the 200-row picture is reported as 400.
  EXPECT_EQ(DescribeMode(s), "320x400 256 colours");
}

TEST(Mode13h, DacMaskSelectsTheEntry) {
  VgaState s = Mode13h();
  SetDistinctPalette(s);
  // The mask is ANDed with the pixel value on its way to the DAC: 37h selects entry 07h and F0h
  // selects entry 00h. Video memory keeps the full values.
  s.dac_mask = 0x0F;
  PutChained(s, 0, 0x37);
  PutChained(s, 1, 0xF0);
  Frame f;
  RenderFrame(s, 0, f);
  EXPECT_EQ(f.pixels[0], DistinctColour(0x07));
  EXPECT_EQ(f.pixels[1], DistinctColour(0x00));
}

TEST(Mode13h, StartAddressCountsGroupsOfFourPixels) {
  VgaState s = Mode13h();
  SetDistinctPalette(s);
  // Because 251 does not divide the 320-pixel row, a picture that is off by a row also has wrong
  // colours: one row down changes the value by 320 - 251 = 69.
  for (uint32_t a = 0; a < 64000; ++a) PutChained(s, a, static_cast<uint8_t>(a % 251));
  s.latched_start = 1;  // doubleword addressing: one step of the counter is four pixels
  Frame f;
  RenderFrame(s, 0, f);
  ExpectFrame(
      f, 320, 400,
      [](int x, int y) {
        // The last four pixels come from beyond the 64000 bytes written.
        const int a = 4 + (y / 2) * 320 + x;
        // The limit is first reached in row 199 at x = 316, where a = 4 + 63680 + 316 = 64000.
        // That memory was not written and still holds 0.
        return DistinctColour(a < 64000 ? a % 251 : 0);
      },
      "start 1");
}

TEST(Unchained, Mode320x240ShowsEachRowOnTwoScanLines) {
  VgaState s = Unchained320x240();
  SetDistinctPalette(s);
  auto image = [](int x, int y) { return static_cast<uint8_t>((x ^ (y * 3)) & 0xFF); };
  for (int y = 0; y < 240; ++y) {
    // The row pitch is 80 plane addresses, since each address holds four neighbouring pixels, one
    // in each plane: 80 x 4 = 320.
    for (int x = 0; x < 320; ++x) PutUnchained(s, 0, 80, x, y, image(x, y));
  }
  Frame f;
  RenderFrame(s, 0, f);
  ExpectFrame(
      f, 320, 480, [&](int x, int y) { return DistinctColour(image(x, y / 2)); }, "320x240");
  EXPECT_EQ(DescribeMode(s), "320x480 256 colours");
}

TEST(Unchained, Mode360x480Uses90ByteRows) {
  VgaState s = Unchained360x480();
  SetDistinctPalette(s);
  auto image = [](int x, int y) { return static_cast<uint8_t>((x + 7 * y) & 0xFF); };
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 360; ++x) PutUnchained(s, 0, 90, x, y, image(x, y));
  }
  Frame f;
  RenderFrame(s, 0, f);
  // Here a row takes a single scan line, so y is not halved. The 480 rows of 90 addresses use
  // 43200 bytes of each plane.
  ExpectFrame(
      f, 360, 480, [&](int x, int y) { return DistinctColour(image(x, y)); }, "360x480");
}

TEST(Unchained, LineRepeatAndDoubleScanMultiply) {
  struct Case {
    uint8_t max_scan_line;  // CRTC 09h
    int repeat;             // scan lines per image row
  };
  // The repeat is (low bits + 1), doubled when bit 7 is set: C1h gives (1 + 1) x 2 = 4 and C3h
  // gives (3 + 1) x 2 = 8. Bit 6 is set in all the cases because it belongs to line compare (its
  // bit 9), not to the repeat.
  const Case cases[] = {{0x40, 1}, {0x41, 2}, {0xC0, 2}, {0x43, 4}, {0xC1, 4}, {0xC3, 8}};
  for (const Case& c : cases) {
    VgaState s = Unchained320x200();
    SetDistinctPalette(s);
    s.crtc[0x09] = c.max_scan_line;
    // With a repeat of 1 the frame shows 400 different rows, so 400 are written; with a repeat of
    // 8 only the first 50 of them appear.
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 320; ++x) PutUnchained(s, 0, 80, x, y, static_cast<uint8_t>(x + y));
    }
    Frame f;
    RenderFrame(s, 0, f);
    ExpectFrame(
        f, 320, 400, [&](int x, int y) { return DistinctColour((x + y / c.repeat) & 0xFF); },
        "CRTC 09h = " + std::to_string(c.max_scan_line));
  }
}

// Two pages of the unchained 320x200 mode: page 0 at offset 0, page 1 at 16000.
VgaState TwoPages() {
  VgaState s = Unchained320x200();
  SetDistinctPalette(s);
  for (int page = 0; page < 2; ++page) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Page 0 uses colours 0-96 and page 1 uses 128-224, so a pixel taken from the wrong page
        // can never match by chance.
        PutUnchained(s, page * 16000, 80, x, y, static_cast<uint8_t>(page * 128 + (x + y) % 97));
      }
    }
  }
  return s;
}
// Page p's pixel (x, y); x beyond the row continues with the next row's first pixels.
uint32_t PageColour(int page, int x, int y) {
  // Only one row of overflow is handled, so x must stay below 640. It works because rows lie back
  // to back in memory: x = 322 in row 5 is x = 2 in row 6.
  if (x >= 320) {
    x -= 320;
    ++y;
  }
  return DistinctColour(page * 128 + (x + y) % 97);
}

TEST(Pages, StartAddressAndPanningChooseWhatIsShown) {
  struct Case {
    uint16_t start;
    uint8_t pan;       // attribute 13h
    uint8_t byte_pan;  // CRTC 08h bits 5-6: whole addresses added to the start
    int page;
    int shift;  // pixels
  };
  // The shift is four pixels for each address added by the start or by byte pan, plus half the pel
  // panning value. For {16000, 2, 3} that is 3 x 4 + 1 = 13, and for {16001, 6, 0} it is 4 + 3 =
  // 7.
  const Case cases[] = {
      {0, 0, 0, 0, 0},     {16000, 0, 0, 1, 0},  {16000, 2, 0, 1, 1}, {16000, 4, 0, 1, 2},
      {16000, 6, 0, 1, 3}, {16001, 0, 0, 1, 4},  {16001, 6, 0, 1, 7}, {0, 4, 0, 0, 2},
      {16000, 0, 1, 1, 4}, {16000, 2, 3, 1, 13},
  };
  for (const Case& c : cases) {
    VgaState s = TwoPages();
    s.latched_start = c.start;
    s.latched_pan = c.pan;
    s.crtc[0x08] = static_cast<uint8_t>(c.byte_pan << 5);
    Frame f;
    RenderFrame(s, 0, f);
    // Rows 0-198 only: row 199's pixels from the right come from the next page.
    ExpectFrame(
        f, 320, 400, [&](int x, int y) { return PageColour(c.page, x + c.shift, y / 2); },
        "start " + std::to_string(c.start) + " pan " + std::to_string(c.pan) + " byte pan " +
            std::to_string(c.byte_pan),
        398);
  }
}

TEST(Pages, LineCompareSplitsToAddressZero) {
  struct Case {
    bool pan_reset;  // attribute 10h bit 5
    int lower_shift;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
    VgaState s = TwoPages();
    s.latched_start = 16000;
    s.latched_pan = 4;
    // With the bit set, the part below the split starts unpanned; without it, both parts keep the
    // shift of 4 / 2 = 2 pixels.
    if (c.pan_reset) s.attr[0x10] |= 0x20;
    // Line compare 299: bits 0-7 in CRTC 18h, bit 8 in 07h bit 4, bit 9 in 09h bit 6.
    s.crtc[0x18] = 299 & 0xFF;
    s.crtc[0x07] |= 0x10;
    // 299 is 256 + 43, so bit 8 has to be set and bit 9 clear. With bit 9 left on, the compare
    // value would be 811, below the 400 displayed lines, and no split would appear.
    s.crtc[0x09] &= static_cast<uint8_t>(~0x40);
    Frame f;
    RenderFrame(s, 0, f);
    ExpectFrame(
        f, 320, 400,
        [&](int x, int y) {
          if (y <= 299) return PageColour(1, x + 2, y / 2);
          return PageColour(0, x + c.lower_shift, (y - 300) / 2);
        },
        c.pan_reset ? "split, panning reset" : "split, panning kept");
  }
}

TEST(Blanking, PaletteSourceOrScreenOffGivesBlackFrameOfFullSize) {
  struct Case {
    uint8_t attr_index;
    uint8_t clocking;  // Sequencer 01h
    bool black;
  };
  // The picture shows only if bit 5 of the attribute index is set (20h and 33h, but not 1Fh) and
  // bit 5 of Sequencer 01h is clear (01h, but not 21h).
  const Case cases[] = {{0x20, 0x01, false},
                        {0x00, 0x01, true},
                        {0x1F, 0x01, true},
                        {0x33, 0x01, false},
                        {0x20, 0x21, true}};
  for (const Case& c : cases) {
    VgaState s = TwoPages();
    s.attr_index = c.attr_index;
    s.seq[0x01] = c.clocking;
    Frame f;
    RenderFrame(s, 0, f);
    const std::string what =
        "attr index " + std::to_string(c.attr_index) + " seq 01h " + std::to_string(c.clocking);
    // Black cases go through the same size checks, so blanking may change the colours but not the
    // frame's dimensions.
    ExpectFrame(
        f, 320, 400, [&](int x, int y) { return c.black ? 0u : PageColour(0, x, y / 2); }, what);
    EXPECT_EQ(DescribeMode(s) == "blank", c.black) << what;
  }
}

TEST(SuperVga, TwoPagesOf640x400OnA128KPlane) {
  VgaState s = SuperVga640x400(0x20000);
  SetDistinctPalette(s);
  auto image = [](int page, int x, int y) {
    return static_cast<uint8_t>(page * 100 + (x / 3 + y) % 100);
  };
  for (int page = 0; page < 2; ++page) {
    for (int y = 0; y < 400; ++y) {
      // A page takes 160 x 400 = 64000 addresses, so page 1 ends at 128000. That is past 64 KB but
      // inside the 131072 bytes of a 20000h plane.
      for (int x = 0; x < 640; ++x) PutUnchained(s, page * 64000, 160, x, y, image(page, x, y));
    }
  }
  for (int page = 0; page < 2; ++page) {
    s.latched_start = static_cast<uint16_t>(page * 64000);
    Frame f;
    RenderFrame(s, 0, f);
    ExpectFrame(
        f, 640, 400, [&](int x, int y) { return DistinctColour(image(page, x, y)); },
        "page " + std::to_string(page));
  }
  EXPECT_EQ(DescribeMode(s), "640x400 256 colours");
}

TEST(SuperVga, PanningReachesIntoTheNextAddressPair) {
  VgaState s = SuperVga640x400(0x20000);
  SetDistinctPalette(s);
  // One row more than the screen shows is written, because the last three pixels of row 399 are
  // panned in from row 400.
  for (int y = 0; y < 401; ++y) {
    for (int x = 0; x < 640; ++x) PutUnchained(s, 0, 160, x, y, static_cast<uint8_t>(x + y));
  }
  s.latched_pan = 6;
  Frame f;
  RenderFrame(s, 0, f);
  ExpectFrame(
      f, 640, 400,
      [](int x, int y) {
        return x + 3 < 640 ? DistinctColour((x + 3 + y) & 0xFF)
                           : DistinctColour((x + 3 - 640 + y + 1) & 0xFF);
      },
      "pan 6");
}

TEST(SuperVga, A256KBoardWrapsTheCounterAt64K) {
  VgaState s = SuperVga640x400(0x10000);
  SetDistinctPalette(s);
  // Every plane byte holds its own offset / 160 (its row if rows started at 0).
  for (uint32_t offset = 0; offset < 0x10000; ++offset) {
    // All four planes get the same byte, so the four pixels of an address share a colour and the
    // picture depends on the address alone.
    for (int plane = 0; plane < 4; ++plane) s.vram[offset * 4 + plane] = uint8_t(offset / 160);
  }
  s.latched_start = 64000;
  Frame f;
  RenderFrame(s, 0, f);
  // The wrap falls inside row 9: it starts at 64000 + 1440 = 65440, so 96 addresses later, at x =
  // 384, the counter is back at 0. The colour there goes from 409 & FFh = 153 to 0.
  ExpectFrame(
      f, 640, 400,
      [](int x, int y) { return DistinctColour(((64000 + y * 160 + x / 4) % 65536) / 160 & 0xFF); },
      "wrap");
}

TEST(Planar16, Mode12hTakesOneBitFromEachPlane) {
  VgaState s = Mode12h();
  SetDistinctPalette(s);
  auto colour = [](int x, int y) { return (x / 3 + y) & 0x0F; };
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t offset = static_cast<size_t>(y * 80 + x / 8);
      for (int plane = 0; plane < 4; ++plane) {
        // Bit 7 is the leftmost pixel: x = 10 is bit 5 (mask 20h) of the row's second byte. Colour
        // 5 sets that bit in planes 0 and 2. Bits are only ever ORed in, so memory must start at
        // zero.
        if (colour(x, y) & (1 << plane)) s.vram[offset * 4 + plane] |= uint8_t(0x80 >> (x & 7));
      }
    }
  }
  // The BIOS palette of mode 12h: colours 0-5 and 7 direct, 6 to 14h, 8-15 to 38h-3Fh.
  const int dac_of[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  Frame f;
  RenderFrame(s, 0, f);
  ExpectFrame(
      f, 640, 480, [&](int x, int y) { return DistinctColour(dac_of[colour(x, y)]); }, "mode 12h");
  EXPECT_EQ(DescribeMode(s), "640x480 16 colours");
}

TEST(Cga, Mode04hTwoBitPixelsFromTheEvenAndOddBanks) {
  VgaState s = Mode04h();
  SetDistinctPalette(s);
  auto colour = [](int x, int y) { return (x / 5 + y / 3) & 3; };
  // A CGA picture: row y at (y & 1) x 2000h + (y / 2) x 80, four pixels a byte, high bits first.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; x += 4) {
      uint8_t byte = 0;
      // Shifting before adding leaves the first pixel in the top two bits: colours 0, 1, 2, 3 pack
      // to 1Bh.
      for (int i = 0; i < 4; ++i) byte = static_cast<uint8_t>(byte << 2 | colour(x + i, y));
      // Row 3, for example, starts at 2000h + 80, as the second row of the odd bank.
      PutOddEven(s, static_cast<uint32_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 4), byte);
    }
  }
  // Palette 1 of mode 04h: colours 1-3 to 13h, 15h, 17h.
  const int dac_of[4] = {0x00, 0x13, 0x15, 0x17};
  Frame f;
  RenderFrame(s, 0, f);
  // Half dot clock: each pixel two dots wide; double scan: each row two scan lines.
  ExpectFrame(
      f, 640, 400, [&](int x, int y) { return DistinctColour(dac_of[colour(x / 2, y / 2)]); },
      "mode 04h");
}

TEST(Cga, Mode06hOneBitPixelsFromTheEvenAndOddBanks) {
  VgaState s = Mode06h();
  SetDistinctPalette(s);
  auto on = [](int x, int y) { return ((x / 7) ^ (y / 2)) & 1; };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t offset = static_cast<size_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 8);
      // One bit per pixel needs only plane 0, so the byte goes straight to that plane at the CGA
      // offset.
      if (on(x, y)) s.vram[offset * 4] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  Frame f;
  RenderFrame(s, 0, f);
  // The halved y turns a scan line into its picture row. A set bit is expected as DAC entry 17h, a
  // clear one as entry 00h.
  ExpectFrame(
      f, 640, 400, [&](int x, int y) { return DistinctColour(on(x, y / 2) ? 0x17 : 0x00); },
      "mode 06h");
}

TEST(Frame, BufferIsReusedWhenTheSizeStays) {
  VgaState s = TwoPages();
  Frame f;
  RenderFrame(s, 0, f);
  const uint32_t* first = f.pixels.data();
  s.latched_start = 16000;
  RenderFrame(s, 1, f);
  // An equal address shows that the second call kept the allocation; the pixel check after it
  // shows that the contents were still redrawn, now from page 1.
  EXPECT_EQ(f.pixels.data(), first);
  EXPECT_EQ(f.pixels[0], PageColour(1, 0, 0));
}

TEST(Frame, AnyRegisterValuesGiveAFrameOfTheDisplayedSize) {
  // Register files filled at random: whatever a program writes, scan-out stays inside
  // video memory and the frame has the size the CRTC displays.
  uint32_t seed = 12345;
  // The fixed seed makes each run repeat the same 300 register sets, so a round number in a
  // failure can be reproduced. Bits 16-23 are used because the low bits of such a generator repeat
  // quickly.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 300; ++round) {
    VgaState s = EmptyState(round % 2 ? 0x20000 : 0x10000);
    for (auto& r : s.seq) r = next();
    for (auto& r : s.crtc) r = next();
    for (auto& r : s.attr) r = next();
    for (size_t i = 0; i < s.vram.size(); ++i) s.vram[i] = static_cast<uint8_t>(i * 31 + round);
    s.seq_extended_mode = next() & 1;
    // The palette source bit is held on so that this register does not blank the frames. Sequencer
    // 01h is random and may still do so, which must not alter the size.
    s.attr_index = 0x20;
    s.latched_start = static_cast<uint16_t>(next() << 8 | next());
    s.latched_pan = next();
    s.dac_mask = next();
    Frame f;
    RenderFrame(s, round, f);
    const bool graphics = s.attr[0x10] & 0x01, colour256 = graphics && (s.attr[0x10] & 0x40);
    // In 256-colour modes a character clock gives four pixels, or eight in the extended mode;
    // otherwise it gives eight or nine dots by Sequencer 01h bit 0. Bit 3 of that register doubles
    // the width.
    const int dots = colour256 ? ((s.seq_extended_mode & 1) ? 8 : 4) : (s.seq[1] & 1) ? 8 : 9;
    const int width = (s.crtc[0x01] + 1) * dots * ((s.seq[1] & 0x08) ? 2 : 1);
    // The last displayed line has bits 0-7 in CRTC 12h, bit 8 in 07h bit 1 and bit 9 in 07h bit 6.
    // For 400 lines the value is 399 = 18Fh: 8Fh in 12h, with 07h bit 1 set.
    const int height = (s.crtc[0x12] | (s.crtc[0x07] & 0x02) << 7 | (s.crtc[0x07] & 0x40) << 3) + 1;
    ASSERT_EQ(f.width, width) << "round " << round;
    ASSERT_EQ(f.height, height) << "round " << round;
    ASSERT_EQ(f.pixels.size(), static_cast<size_t>(width) * height) << "round " << round;
  }
}

TEST(Frame, UnsizedMemoryGivesABlackFrame) {
  VgaState s = Mode13h();
  // Only the buffer is emptied; the registers still describe mode 13h, and they alone determine
  // the size expected below.
  s.vram.clear();
  Frame f;
  RenderFrame(s, 0, f);
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 400);
  for (uint32_t p : f.pixels) ASSERT_EQ(p, 0u);
}

}  // namespace
}  // namespace platform::vga
