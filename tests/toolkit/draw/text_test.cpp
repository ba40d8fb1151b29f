// Characters in the BIOS's 8x8 font, compared bit by bit with the font bytes in ROM.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

class TextTest : public ToolkitPc {
 protected:
  void Enter(uint16_t width = 0) {
    Boot("vga");
    InitUnchained();
    if (width != 0) SetModeSize(width, 200);
    // A background of colour 3, so transparent pixels show.
    ScreenState.DrawColor = 3;
    FillBox(0, 0, ScreenState.MaxX, 40);
    // The font as the BIOS gives it (int 10h 1130h, BH = 03h: ES:BP).
    platform::Registers r;
    r.ax = 0x1130;
    r.bx = 0x0300;
    platform::Intr(0x10, r);
    font_ = platform::FarPtr{r.es, r.bp};
  }
  uint8_t FontRow(uint8_t code, int row) {
    return pc().machine().memory().Peek((font_ + 8u * code + static_cast<uint32_t>(row)).linear());
  }
  // Checks the cell at (x, y) against the glyph; colour 0 means "left as it was" (3).
  void ExpectCell(int x, int y, uint8_t code, uint8_t fore, uint8_t back, const std::string& what) {
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = FontRow(code, row);
      for (int col = 0; col < 8; ++col) {
        const bool set = (bits & (0x80 >> col)) != 0;
        const uint8_t colour = set ? fore : back;
        const uint8_t want = colour == 0 ? 3 : colour;
        ASSERT_EQ(ActivePixel(x + col, y + row), want)
            << what << ": cell pixel (" << col << ", " << row << ")";
      }
    }
  }
  int CountNot3(int x_end, int y_end) {
    int n = 0;
    for (int y = 0; y < y_end; ++y) {
      for (int x = 0; x < x_end; ++x) n += ActivePixel(x, y) != 3;
    }
    return n;
  }
  platform::FarPtr font_;
};

TEST_F(TextTest, GlyphsAtEveryAlignmentAndColourPair) {
  Enter();
  struct Colours {
    uint8_t fore, back;
  } colours[] = {{15, 1}, {15, 0}, {0, 4}, {6, 6}, {0, 0}};
  const uint8_t codes[] = {'A', 'g', 0x01, 0xDB, 0xB0, 200, 13, 10, 0};
  for (int x : {0, 4, 5, 6, 7, 40, 313 - 8}) {
    for (const Colours& c : colours) {
      for (uint8_t code : codes) {
        DrawChar(x, 9, code, c.fore, c.back);
        const std::string what = "code " + std::to_string(code) + " at x " + std::to_string(x) +
                                 " fore " + std::to_string(c.fore) + " back " +
                                 std::to_string(c.back);
        ExpectCell(x, 9, code, c.fore, c.back, what);
        // Put the background back for the next case.
        ScreenState.DrawColor = 3;
        FillBox(0, 0, 319, 40);
      }
    }
  }
}

TEST_F(TextTest, EightPixelsSpanTwoOrThreeBytes) {
  Enter();
  DrawChar(8, 0, 0xDB, 9, 0);  // the full block: 8 x 8 set pixels
  EXPECT_EQ(pc().vga().PeekPlane(0, 2), 9);
  EXPECT_EQ(pc().vga().PeekPlane(3, 3), 9);
  EXPECT_EQ(pc().vga().PeekPlane(0, 4), 3) << "the third store of the row is masked off";
  DrawChar(21, 10, 0xDB, 9, 0);  // 4 x 5 + 1: plane 1 of byte 5 to plane 0 of byte 7
  const uint32_t row = 10 * 80;
  EXPECT_EQ(pc().vga().PeekPlane(0, row + 5), 3);
  EXPECT_EQ(pc().vga().PeekPlane(1, row + 5), 9);
  EXPECT_EQ(pc().vga().PeekPlane(0, row + 7), 9);
  EXPECT_EQ(pc().vga().PeekPlane(1, row + 7), 3);
  EXPECT_EQ(CountNot3(320, 41), 128);
}

TEST_F(TextTest, TheFontIsFetchedOnceAtTheFirstCharacter) {
  Enter();
  ASSERT_TRUE(FontPointer.null());
  DrawChar(0, 0, 'x', 0, 0);
  EXPECT_EQ(FontPointer, font_);
  EXPECT_EQ(CountNot3(320, 41), 0) << "no colour: nothing drawn";
  EXPECT_EQ(FontRow(0xDB, 0), 0xFF) << "the ROM's block character";
}

TEST_F(TextTest, StringsStopAtTheRightEdge) {
  struct Case {
    uint16_t width;  // of the mode
    int x;
    size_t length;
    int drawn;
  } cases[] = {
      {320, 0, 50, 40}, {320, 312, 3, 1}, {320, 313, 3, 0},
      {320, 0, 0, 0},   {360, 0, 50, 45}, {256, 4, 40, 31},
  };
  for (const Case& c : cases) {
    Enter(c.width == 320 ? 0 : c.width);
    std::string s;
    for (size_t i = 0; i < c.length; ++i) s += static_cast<char>('A' + i % 26);
    DrawString(c.x, 20, s, 14, 2);
    const std::string what = std::to_string(c.width) + " wide, x " + std::to_string(c.x) + ", " +
                             std::to_string(c.length) + " characters";
    for (int i = 0; i < c.drawn; ++i) {
      ExpectCell(c.x + 8 * i, 20, static_cast<uint8_t>(s[i]), 14, 2, what);
    }
    EXPECT_EQ(CountNot3(ScreenState.MaxX + 1, 41), 64 * c.drawn) << what;
  }
}

TEST_F(TextTest, ControlCodesAreGlyphsToo) {
  Enter();
  const std::string s = {'a', 13, 10, 'b', 0, 7};
  DrawString(16, 30, s, 15, 1);
  for (size_t i = 0; i < s.size(); ++i) {
    ExpectCell(16 + 8 * static_cast<int>(i), 30, static_cast<uint8_t>(s[i]), 15, 1,
               "character " + std::to_string(i));
  }
}

TEST_F(TextTest, TextOnAHiddenPage) {
  Enter();
  SetActivePage(3);
  ScreenState.DrawColor = 3;
  FillBox(0, 0, 319, 40);
  DrawString(100, 8, "page", 12, 0);
  for (int i = 0; i < 4; ++i) ExpectCell(100 + 8 * i, 8, "page"[i], 12, 0, "page 3");
  SetActivePage(0);
  EXPECT_EQ(CountNot3(320, 41), 0);
}

}  // namespace
}  // namespace toolkit_testing
