// Image blocks between the planes and conventional memory: the header, round
// trips at every plane alignment, the masked puts and their right-edge clip,
// checked against the planes as the VGA holds them.
#include "toolkit/image.h"

#include <gtest/gtest.h>

#include "platform/runtime/random.h"
#include "tests/toolkit/image/planar_pc.h"

namespace toolkit_testing {
namespace {

constexpr Mode kModes[] = {Mode::k320x200, Mode::k360x480, Mode::kSuperVga640x400};

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x * 3 + y * 17 + 1); }

class ImageTest : public PlanarPc {};

TEST_F(ImageTest, StartUpSeedsTheGeneratorFromTheClock) {
  Boot();
  platform::runtime::RandSeed() = 0;
  InitImage();
  // DOS 2Ch: CX = hours:minutes, DX = seconds:hundredths of the boot at 12:34:56.78.
  const uint32_t seed = platform::runtime::RandSeed();
  EXPECT_EQ(seed >> 16, 0x0C22u);
  EXPECT_EQ((seed >> 8) & 0xFF, 0x38u);
}

TEST_F(ImageTest, OnePixelBlockAndCornersInEitherOrder) {
  Boot();
  Enter(Mode::k320x200);
  LoadPattern(0, Pattern);
  const platform::FarPtr a = NewBlock(7);
  GetImage(5, 7, 5, 7, a);
  // Header 1, 1, 1; pixel (5, 7) is plane 1 at offset 7 * 80 + 1.
  const std::vector<uint8_t> want = {1, 0, 1, 0, 1, 0, pc().vga().PeekPlane(1, 561)};
  EXPECT_EQ(BlockBytes(a, 7), want);
  EXPECT_EQ(want[6], Pattern(5, 7));

  const platform::FarPtr c = NewBlock(6 + 12), d = NewBlock(6 + 12);
  GetImage(10, 20, 13, 22, c);
  GetImage(13, 22, 10, 20, d);
  EXPECT_EQ(BlockBytes(c, 18), BlockBytes(d, 18));
  EXPECT_EQ(BlockBytes(c, 6), (std::vector<uint8_t>{4, 0, 3, 0, 12, 0}));
}

TEST_F(ImageTest, RoundTripAtEveryPlaneAlignmentInEveryMode) {
  for (Mode m : kModes) {
    Boot();
    Enter(m);
    for (int x = 0; x < 8; ++x) {
      for (int w = 1; w <= 9; w += 4) {
        SCOPED_TRACE(std::string(ModeName(m)) + " x=" + std::to_string(x) +
                     " w=" + std::to_string(w));
        const int y = 3, h = 3;
        LoadPattern(0, Pattern);
        const platform::FarPtr block = NewBlock(static_cast<uint16_t>(6 + w * h));
        GetImage(static_cast<uint16_t>(x), y, static_cast<uint16_t>(x + w - 1), y + h - 1, block);
        const std::vector<uint8_t> bytes = BlockBytes(block, 6 + w * h);
        for (int r = 0; r < h; ++r) {
          for (int i = 0; i < w; ++i) {
            ASSERT_EQ(bytes[6 + r * w + i], Pattern(x + i, y + r)) << "row " << r << " pixel " << i;
          }
        }
        LoadPattern(0, [](int, int) { return uint8_t{0}; });
        PutImage(static_cast<uint16_t>(x), y, block);
        for (int py = 0; py < 8; ++py) {
          for (int px = 0; px < 20; ++px) {
            const bool inside = px >= x && px < x + w && py >= y && py < y + h;
            ASSERT_EQ(Pixel(px, py), inside ? Pattern(px, py) : 0) << px << "," << py;
          }
        }
        platform::runtime::FreeMem(block, static_cast<uint16_t>(6 + w * h));
      }
    }
  }
}

TEST_F(ImageTest, BlocksCarryNoPlaneAlignment) {
  Boot();
  Enter(Mode::k320x200);
  LoadPattern(0, Pattern);
  const platform::FarPtr block = NewBlock(6 + 5 * 2);
  GetImage(1, 0, 5, 1, block);
  LoadPattern(0, [](int, int) { return uint8_t{0}; });
  PutImage(6, 10, block);
  // x = 6..10 are planes 2, 3, 0, 1, 2 at offsets 1, 1, 2, 2, 2 of rows 10 and 11.
  struct Case {
    int plane, offset;
    uint8_t colour;
  } cases[] = {{2, 801, Pattern(1, 0)}, {3, 801, Pattern(2, 0)}, {0, 802, Pattern(3, 0)},
               {1, 802, Pattern(4, 0)}, {2, 802, Pattern(5, 0)}, {2, 881, Pattern(1, 1)},
               {2, 882, Pattern(5, 1)}};
  for (const Case& c : cases) {
    EXPECT_EQ(pc().vga().PeekPlane(c.plane, static_cast<uint32_t>(c.offset)), c.colour)
        << "plane " << c.plane << " offset " << c.offset;
  }
}

TEST_F(ImageTest, MaskedPutsSkipColourZero) {
  Boot();
  Enter(Mode::k320x200);
  const std::vector<uint8_t> pixels = {7, 0, 0,  8,  //
                                       0, 9, 10, 0};
  const platform::FarPtr block = MakeBlock(4, 2, pixels, 8);
  struct Case {
    const char* name;
    void (*put)(uint16_t, uint16_t, platform::FarPtr);
    uint8_t colour[8];
  } cases[] = {
      {"PutImage", PutImage, {7, 0, 0, 8, 0, 9, 10, 0}},
      {"PutImageTransparent", PutImageTransparent, {7, 5, 5, 8, 5, 9, 10, 5}},
      {"PutImageSolid", PutImageSolid, {12, 5, 5, 12, 5, 12, 12, 5}},
  };
  for (const Case& c : cases) {
    LoadPattern(0, [](int, int) { return uint8_t{5}; });
    ScreenState.DrawColor = 12;
    c.put(2, 4, block);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(Pixel(2 + i % 4, 4 + i / 4), c.colour[i]) << c.name << " pixel " << i;
    }
    EXPECT_EQ(Pixel(1, 4), 5) << c.name;
    EXPECT_EQ(Pixel(6, 5), 5) << c.name;
    EXPECT_EQ(ScreenState.DrawColor, 12) << c.name;
  }
}

TEST_F(ImageTest, AllZeroBlockChangesNothingAndTheSolidPutWritesNoMask) {
  Boot();
  Enter(Mode::k320x200);
  const platform::FarPtr block = MakeBlock(3, 3, std::vector<uint8_t>(9, 0), 9);
  LoadPattern(0, Pattern);
  SetPlaneMask(0x0F);
  PutImageSolid(9, 9, block);
  EXPECT_EQ(pc().vga().state().seq[2], 0x0F) << "no plane was selected for a hole";
  PutImageTransparent(9, 9, block);
  EXPECT_EQ(pc().vga().state().seq[2], 1 << ((9 + 2) & 3)) << "the last pixel's plane";
  for (int y = 8; y < 13; ++y) {
    for (int x = 8; x < 13; ++x) EXPECT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
  }
}

TEST_F(ImageTest, TheHeaderCountIsIgnoredByThePuts) {
  Boot();
  Enter(Mode::k320x200);
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
  const platform::FarPtr block = MakeBlock(3, 2, pixels, 1);
  for (auto put : {PutImage, PutImageTransparent}) {
    LoadPattern(0, [](int, int) { return uint8_t{0}; });
    put(0, 0, block);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(i % 3, i / 3), pixels[i]) << i;
  }
}

TEST_F(ImageTest, MaskedPutsClipAtTheEndOfTheMemoryLine) {
  for (Mode m : kModes) {
    Boot();
    Enter(m);
    const int line = ScreenState.LineWidth;
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5,  //
                                         6, 7, 8, 9, 10};
    const platform::FarPtr block = MakeBlock(5, 2, pixels, 10);
    struct Case {
      int x;
      int drawn;  // pixels of each row
    } cases[] = {{line - 5, 5}, {line - 4, 4}, {line - 1, 1}};
    for (const Case& c : cases) {
      for (auto put : {PutImageTransparent, PutImageSolid}) {
        SCOPED_TRACE(std::string(ModeName(m)) + " x=" + std::to_string(c.x));
        ScreenState.DrawColor = 99;
        LoadPattern(0, [](int, int) { return uint8_t{0}; });
        put(static_cast<uint16_t>(c.x), 1, block);
        for (int r = 0; r < 2; ++r) {
          for (int i = 0; i < c.drawn; ++i) {
            const uint8_t want = put == PutImageSolid ? 99 : pixels[5 * r + i];
            EXPECT_EQ(Pixel(c.x + i, 1 + r), want) << "row " << r << " pixel " << i;
          }
          // Nothing runs on into the start of the following memory line.
          for (int i = 0; i < 5; ++i) EXPECT_EQ(Pixel(i, 2 + r), 0) << "row " << r + 1;
        }
      }
    }
  }
}

TEST_F(ImageTest, ANarrowerFreeSizeClipsAtTheMemoryLineNotAtMaxX) {
  Boot();
  Enter(Mode::k360x480);
  SetModeSize(240, 400);  // the memory line keeps its 360 pixels
  ASSERT_EQ(ScreenState.MaxX, 239);
  ASSERT_EQ(ScreenState.LineWidth, 360);
  const platform::FarPtr block = MakeBlock(5, 1, {1, 2, 3, 4, 5}, 5);
  LoadPattern(0, [](int, int) { return uint8_t{0}; });
  PutImageTransparent(237, 0, block);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Pixel(237 + i, 0), i + 1) << "beyond MaxX, inside the line";
  PutImageTransparent(357, 2, block);
  EXPECT_EQ(Pixel(359, 2), 3);
  EXPECT_EQ(Pixel(0, 3), 0) << "clipped at the 360-pixel line";
}

TEST_F(ImageTest, PutImageDoesNotClipAndRunsOnIntoTheNextLine) {
  Boot();
  Enter(Mode::k320x200);
  const platform::FarPtr block = MakeBlock(3, 1, {1, 2, 3}, 3);
  LoadPattern(0, [](int, int) { return uint8_t{0}; });
  PutImage(318, 0, block);
  EXPECT_EQ(Pixel(318, 0), 1);
  EXPECT_EQ(Pixel(319, 0), 2);
  EXPECT_EQ(Pixel(0, 1), 3) << "offset 80, plane 0: the first pixel of line 1";
}

TEST_F(ImageTest, BlocksAtTheCornersOfAPageStayOnThatPage) {
  for (Mode m : kModes) {
    Boot();
    Enter(m);
    const int page = ScreenState.LastPage > 0 ? 1 : 0;
    SetActivePage(static_cast<uint8_t>(page));
    const int max_x = ScreenState.MaxX, max_y = ScreenState.MaxY;
    struct Corner {
      int x, y;
    } corners[] = {{0, 0}, {max_x - 6, 0}, {0, max_y - 3}, {max_x - 6, max_y - 3}};
    for (const Corner& c : corners) {
      SCOPED_TRACE(std::string(ModeName(m)) + " page " + std::to_string(page) + " corner " +
                   std::to_string(c.x) + "," + std::to_string(c.y));
      for (int p = 0; p <= ScreenState.LastPage; ++p) LoadPattern(p, Pattern);
      const platform::FarPtr block = NewBlock(6 + 7 * 4);
      GetImage(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y),
               static_cast<uint16_t>(c.x + 6), static_cast<uint16_t>(c.y + 3), block);
      const std::vector<uint8_t> bytes = BlockBytes(block, 6 + 28);
      EXPECT_EQ(bytes[6], Pattern(c.x, c.y));
      EXPECT_EQ(bytes[6 + 27], Pattern(c.x + 6, c.y + 3));
      for (auto put : {PutImage, PutImageTransparent}) {
        LoadPattern(page, [](int, int) { return uint8_t{0}; });
        put(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), block);
        for (int r = 0; r < 4; ++r) {
          for (int i = 0; i < 7; ++i) {
            ASSERT_EQ(Pixel(c.x + i, c.y + r, page), Pattern(c.x + i, c.y + r)) << i << "," << r;
          }
        }
        if (page > 0) {
          EXPECT_EQ(Pixel(0, max_y, 0), Pattern(0, max_y)) << "page 0 untouched";
        }
      }
    }
  }
}

}  // namespace
}  // namespace toolkit_testing
