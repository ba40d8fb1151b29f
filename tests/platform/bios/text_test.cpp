// Teletype output, cursor and scrolling on the 80x25 text screen.
#include <gtest/gtest.h>

#include <string>

#include "bench.h"

namespace platform::bios::testing {
namespace {

void Type(Bench& b, const std::string& text) {
  for (char c : text) b.Int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
}

std::string Row(Bench& b, int row, int from = 0, int count = 80) {
  std::string s;
  for (int col = from; col < from + count; ++col) s += static_cast<char>(b.Cell(row, col) & 0xFF);
  return s;
}

std::pair<int, int> Cursor(Bench& b) {
  const Registers r = b.Int10(0x0300);
  return {r.dh(), r.dl()};
}

uint16_t CrtcCursor(Bench& b) {
  return static_cast<uint16_t>((b.adapter.crtc[0x0E] << 8) | b.adapter.crtc[0x0F]);
}

TEST(Teletype, WritesAndMovesTheCursor) {
  Bench b("vga");
  Type(b, "Hi\r\nab\x08X\x07");
  EXPECT_EQ(Row(b, 0, 0, 3), "Hi ");
  EXPECT_EQ(Row(b, 1, 0, 3), "aX ");
  EXPECT_EQ(b.Cell(0, 0), 0x0700 | 'H');  // the blank screen's attribute is kept
  EXPECT_EQ(Cursor(b), std::make_pair(1, 2));
  EXPECT_EQ(CrtcCursor(b), 80 + 2);
  // Backspace stops at the left edge; carriage return goes there.
  Type(b, "\r\x08\x08");
  EXPECT_EQ(Cursor(b), std::make_pair(1, 0));
}

TEST(Teletype, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Bench b("vga");
  for (int row = 0; row < 25; ++row) {
    Type(b, std::string(1, static_cast<char>('A' + row)));
    if (row < 24) Type(b, "\r\n");
  }
  EXPECT_EQ(Cursor(b), std::make_pair(24, 1));
  Type(b, std::string(79, '-'));  // fills row 24, wraps and scrolls
  EXPECT_EQ(Cursor(b), std::make_pair(24, 0));
  EXPECT_EQ(Row(b, 0, 0, 1), "B");
  EXPECT_EQ(Row(b, 22, 0, 1), "X");
  EXPECT_EQ(Row(b, 23, 0, 3), "Y--");
  EXPECT_EQ(Row(b, 24), std::string(80, ' '));
  EXPECT_EQ(b.Cell(24, 0) >> 8, 0x07);
  Type(b, "\n");
  EXPECT_EQ(Row(b, 23), std::string(80, ' '));
  EXPECT_EQ(Row(b, 22, 0, 1), "Y");
}

TEST(TextServices, SetCursorWritesTheCrtc) {
  Bench b("vga");
  b.Int10(0x0200, 0x0000, 0, 0x0C28);  // row 12, column 40
  EXPECT_EQ(b.BdaWord(0x50), 0x0C28);
  EXPECT_EQ(CrtcCursor(b), 12 * 80 + 40);
  // Another page's cursor is remembered but not shown.
  b.Int10(0x0200, 0x0100, 0, 0x0101);
  EXPECT_EQ(b.BdaWord(0x52), 0x0101);
  EXPECT_EQ(CrtcCursor(b), 12 * 80 + 40);
}

TEST(TextServices, CursorShapeIsScaledToTheSixteenLineCell) {
  struct Case {
    uint16_t cx;
    uint8_t start, end;
  };
  const Case cases[] = {{0x0607, 0x0D, 0x0E}, {0x0007, 0x00, 0x0F}, {0x0D0E, 0x0D, 0x0E}};
  for (const Case& c : cases) {
    Bench b("vga");
    b.Int10(0x0100, 0, c.cx);
    EXPECT_EQ(b.adapter.crtc[0x0A], c.start) << c.cx;
    EXPECT_EQ(b.adapter.crtc[0x0B], c.end) << c.cx;
    EXPECT_EQ(b.BdaWord(0x60), c.cx);
    EXPECT_EQ(b.Int10(0x0300).cx, c.cx);
  }
  Bench b("vga");
  b.Int10(0x0100, 0, 0x2000);  // hidden
  EXPECT_EQ(b.adapter.crtc[0x0A] & 0x20, 0x20);
}

TEST(TextServices, ScrollWindowUpAndDown) {
  Bench b("vga");
  for (int row = 0; row < 5; ++row) {
    b.Int10(0x0200, 0, 0, static_cast<uint16_t>(row << 8));
    b.Int10(static_cast<uint16_t>(0x0900 | ('0' + row)), 0x0007, 10);
  }
  // Scroll rows 1-3, columns 2-5 up by one with attribute 1Fh.
  b.Int10(0x0601, 0x1F00, 0x0102, 0x0305);
  EXPECT_EQ(Row(b, 1, 0, 10), "1122221111");
  EXPECT_EQ(Row(b, 2, 0, 10), "2233332222");
  EXPECT_EQ(Row(b, 3, 0, 10), "33    3333");
  EXPECT_EQ(b.Cell(3, 2), 0x1F20);
  EXPECT_EQ(Row(b, 0, 0, 10), "0000000000");
  EXPECT_EQ(Row(b, 4, 0, 10), "4444444444");
  // Down by two over the whole width of rows 0-4.
  b.Int10(0x0702, 0x0700, 0x0000, 0x044F);
  EXPECT_EQ(Row(b, 0, 0, 4), "    ");
  EXPECT_EQ(Row(b, 2, 0, 4), "0000");
  EXPECT_EQ(Row(b, 4, 0, 4), "2233");
  // AL = 0 clears the window.
  b.Int10(0x0600, 0x0700, 0x0000, 0x184F);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(Row(b, row), std::string(80, ' ')) << row;
}

TEST(TextServices, WriteAndReadCharacters) {
  Bench b("vga");
  b.Int10(0x0200, 0, 0, 0x004E);  // row 0, column 78
  b.Int10(0x0941, 0x004E, 3);     // "AAA" in yellow on blue, over the line end
  EXPECT_EQ(b.Cell(0, 78), 0x4E41);
  EXPECT_EQ(b.Cell(0, 79), 0x4E41);
  EXPECT_EQ(b.Cell(1, 0), 0x4E41);
  EXPECT_EQ(Cursor(b), std::make_pair(0, 78));  // 09h does not move the cursor
  b.Int10(0x0A42, 0x0000, 1);                   // character only
  EXPECT_EQ(b.Cell(0, 78), 0x4E42);
  EXPECT_EQ(b.Int10(0x0800).ax, 0x4E42);
  // A run never leaves the page.
  b.Int10(0x0200, 0, 0, 0x184F);
  b.Int10(0x0943, 0x0007, 500);
  EXPECT_EQ(b.Cell(24, 79), 0x0743);
  EXPECT_EQ(b.adapter.window[0x18000 + 4000], ' ');  // the first cell past the page
  EXPECT_EQ(b.adapter.window[0x18000 + 4001], 0x07);
}

TEST(TextServices, SelectPageMovesTheDisplayStart) {
  Bench b("vga");
  b.Int10(0x0502);
  EXPECT_EQ(b.Bda(0x62), 2);
  EXPECT_EQ(b.BdaWord(0x4E), 0x2000);
  EXPECT_EQ((b.adapter.crtc[0x0C] << 8) | b.adapter.crtc[0x0D], 0x1000);  // in words
  EXPECT_EQ(b.Int10(0x0F00).bh(), 2);
  Type(b, "P");
  EXPECT_EQ(b.adapter.window[0x18000 + 0x2000], 'P');
  b.Int10(0x0509);  // no such page
  EXPECT_EQ(b.Bda(0x62), 2);
}

TEST(TextServices, GraphicsModesOnlyMoveTheCursor) {
  Bench b("vga");
  b.Int10(0x0013);
  b.adapter.writes.clear();
  Type(b, "ab\r\n");
  EXPECT_EQ(Cursor(b), std::make_pair(1, 0));
  EXPECT_TRUE(b.adapter.writes.empty());
  for (uint32_t i = 0; i < 0x400; ++i) ASSERT_EQ(b.adapter.window[i], 0) << i;
}

TEST(Int10, FunctionsNotProvidedLeaveRegistersUnchanged) {
  const uint16_t calls[] = {0x0400, 0x0B00,     0x0C00, 0x0D00, 0x1300, 0x1100,
                            0x1114, 0x1130 | 0, 0x1230, 0x1A01, 0x1C00, 0x4F04,
                            0x4F06, 0x6F00,     0x7000, 0xFE00, 0xFF00};
  for (const char* profile : {"svga", "vga", "ega"}) {
    Bench b(profile);
    for (uint16_t ax : calls) {
      Registers r;
      r.ax = ax, r.bx = 0x0900, r.cx = 0x3333, r.dx = 0x4444;
      r.si = 0x5555, r.di = 0x6666, r.bp = 0x7777, r.ds = 0x1234, r.es = 0x5678;
      if (ax == 0x1130) r.bx = 0x0900;  // BH = 09h: no such font
      const Registers before = r;
      Intr(0x10, r);
      SCOPED_TRACE(std::string(profile) + " AX=" + std::to_string(ax));
      EXPECT_EQ(r.ax, before.ax);
      EXPECT_EQ(r.bx, before.bx);
      EXPECT_EQ(r.cx, before.cx);
      EXPECT_EQ(r.dx, before.dx);
      EXPECT_EQ(r.si, before.si);
      EXPECT_EQ(r.di, before.di);
      EXPECT_EQ(r.bp, before.bp);
      EXPECT_EQ(r.es, before.es);
    }
    EXPECT_EQ(b.Bda(0x49), 0x03) << profile;
  }
}

TEST(Int10, PaletteRegistersAndDac) {
  Bench b("vga");
  b.Int10(0x1000, 0x3F01);  // attribute palette 1 := 3Fh
  EXPECT_EQ(b.adapter.attr[1], 0x3F);
  EXPECT_EQ(b.Int10(0x1007, 0x0001).bh(), 0x3F);
  b.Int10(0x1010, 0x0020, 0x0102, 0x0300);  // DAC 20h := (3, 1, 2)
  const Registers r = b.Int10(0x1015, 0x0020);
  EXPECT_EQ(r.dh(), 3);
  EXPECT_EQ(r.ch(), 1);
  EXPECT_EQ(r.cl(), 2);
  // Blocks through ES:DX.
  for (int i = 0; i < 6; ++i) b.machine.memory().Write(0x40000 + i, static_cast<uint8_t>(10 + i));
  Registers set;
  set.ax = 0x1012, set.bx = 0x0040, set.cx = 2, set.es = 0x4000, set.dx = 0;
  Intr(0x10, set);
  Registers get;
  get.ax = 0x1017, get.bx = 0x0040, get.cx = 2, get.es = 0x4000, get.dx = 0x0010;
  Intr(0x10, get);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(b.Ram(FarPtr{0x4000, static_cast<uint16_t>(0x10 + i)}), 10 + i);
  // The screen stays on (palette address source set) after palette calls.
  EXPECT_EQ(b.adapter.attr_index & 0x20, 0x20);
}

}  // namespace
}  // namespace platform::bios::testing
