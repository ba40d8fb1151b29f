#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "platform/vga/scanout.h"
#include "tests/platform/vga/scanout/vga_modes.h"

namespace platform::vga {
namespace {

using namespace testing;
using Glyph = std::array<uint8_t, 16>;

// A tiny hand-made font: every glyph shows which bit is which dot.
std::map<uint8_t, Glyph> TinyFont() {
  std::map<uint8_t, Glyph> font;
  font[0x20] = Glyph{};  // space
  Glyph left_half{}, diagonal{}, horizontal{}, vertical{}, corner{}, block{};
  for (int r = 0; r < 16; ++r) {
    left_half[r] = 0xF0;
    diagonal[r] = static_cast<uint8_t>(0x80 >> (r & 7));
    vertical[r] = 0x18;
    corner[r] = r < 8 ? 0x00 : (r == 8 ? 0x1F : 0x18);
    block[r] = 0xFF;
  }
  horizontal[8] = 0xFF;
  font[0x41] = left_half;   // 'A'
  font[0x42] = diagonal;    // 'B'
  font[0xC4] = horizontal;  // box drawing: horizontal line, a line-graphics code
  font[0xB3] = vertical;    // box drawing: vertical line, outside C0h-DFh
  font[0xDA] = corner;      // box drawing: down and right
  font[0xDB] = block;       // full block
  return font;
}

struct Cell {
  uint8_t code;
  uint8_t attribute;
};

// A screen of mode 03h with a few cells written; all other cells are spaces on black.
struct TextScreen {
  VgaState state = Mode03h();
  std::map<uint8_t, Glyph> font = TinyFont();
  std::map<int, Cell> cells;

  TextScreen() {
    SetDistinctPalette(state);
    for (const auto& [code, glyph] : font) PutGlyph(state, code, glyph);
    const Cell row0[] = {{0x41, 0x07}, {0x42, 0x1E}, {0xC4, 0x4F}, {0xC4, 0x4F}, {0xB3, 0x70},
                         {0xDA, 0x2A}, {0xDB, 0x8C}, {0x41, 0xF1}, {0xC4, 0x01}};
    for (int i = 0; i < 9; ++i) Put(i, row0[i]);
    Put(80 + 3, {0xDB, 0x9E});
    Put(24 * 80 + 79, {0x42, 0x3C});
    for (int i = 0; i < 2000; ++i) {
      if (!cells.count(i)) PutCell(state, i, 0x20, 0x00);
    }
  }
  void Put(int i, Cell c) {
    cells[i] = c;
    PutCell(state, i, c.code, c.attribute);
  }
  Cell At(int i) const {
    auto it = cells.find(i);
    return it == cells.end() ? Cell{0x20, 0x00} : it->second;
  }
};

// Mode 03h's attribute palette: colour 6 is brown (14h), 8-15 the bright set 38h-3Fh.
uint32_t TextColour(int colour) {
  static const int dac_of[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  return DistinctColour(dac_of[colour & 15]);
}

struct Look {
  bool blink_enabled = true;  // attribute 10h bit 3
  bool blink_visible = true;  // first half of the 32-frame cycle
  int cursor_cell = -1;       // cell and scan lines of a visible cursor
  int cursor_first = 0, cursor_last = 0;
  int shift = 0;       // pel panning in dots
  int first_cell = 0;  // start address
};

// The colour of dot x of scan line y, worked out cell by cell.
uint32_t Expected(const TextScreen& t, const Look& look, int x, int y) {
  x += look.shift;
  const int column = x / 9, dot = x % 9, row = y / 16, line = y % 16;
  const int index = look.first_cell + row * 80 + column;
  const Cell c = t.At(index);
  const Glyph glyph = t.font.at(c.code);
  const int foreground = c.attribute & 15;
  const int background = look.blink_enabled ? (c.attribute >> 4) & 7 : c.attribute >> 4;
  if (index == look.cursor_cell && line >= look.cursor_first && line <= look.cursor_last) {
    return TextColour(foreground);
  }
  bool on;
  if (dot < 8) {
    on = (glyph[line] >> (7 - dot)) & 1;
  } else {
    on = c.code >= 0xC0 && c.code <= 0xDF && (glyph[line] & 1);
  }
  const bool hidden = look.blink_enabled && (c.attribute & 0x80) && !look.blink_visible;
  return TextColour(on && !hidden ? foreground : background);
}

void ExpectText(const TextScreen& t, uint64_t frame_number, const Look& look,
                const std::string& what) {
  Frame f;
  RenderFrame(t.state, frame_number, f);
  ASSERT_EQ(f.width, 720) << what;
  ASSERT_EQ(f.height, 400) << what;
  int reported = 0;
  // With panning the last column shows the next row's first cell; compare 79 columns then.
  const int columns = look.shift ? 711 : 720;
  for (int y = 0; y < 400 && reported < 5; ++y) {
    for (int x = 0; x < columns && reported < 5; ++x) {
      const uint32_t want = Expected(t, look, x, y);
      const uint32_t got = f.pixels[static_cast<size_t>(y) * 720 + x];
      if (got != want) {
        ADD_FAILURE() << what << ": dot (" << x << ", " << y << ") is " << std::hex << got
                      << ", expected " << want;
        ++reported;
      }
    }
  }
}

TEST(Text, CellsGlyphsAndColours) {
  TextScreen t;
  t.state.crtc[0x0A] = 0x20;  // cursor off
  ExpectText(t, 0, Look{}, "mode 03h");
  EXPECT_EQ(DescribeMode(t.state), "80x25 text");
}

TEST(Text, BoxDrawingJoinsAcrossTheNinthDotOnlyForLineGraphicsCodes) {
  TextScreen t;
  t.state.crtc[0x0A] = 0x20;
  Frame f;
  RenderFrame(t.state, 0, f);
  // Cells 2 and 3 hold horizontal lines (C4h, white on red): scan line 8 is unbroken.
  for (int x = 18; x < 36; ++x) EXPECT_EQ(f.pixels[8 * 720 + x], TextColour(15)) << "x " << x;
  // Cell 4 holds the vertical line (B3h, black on grey): its ninth dot is background.
  EXPECT_EQ(f.pixels[8 * 720 + 36 + 8], TextColour(7));
  // Without line graphics (attribute 10h bit 2) the horizontal line breaks at each ninth dot.
  t.state.attr[0x10] &= static_cast<uint8_t>(~0x04);
  RenderFrame(t.state, 0, f);
  EXPECT_EQ(f.pixels[8 * 720 + 18 + 8], TextColour(4));
}

TEST(Text, BlinkAndIntensity) {
  struct Case {
    uint64_t frame;
    bool blink_enabled;
    bool visible;
  };
  const Case cases[] = {{0, true, true},   {15, true, true}, {16, true, false},
                        {31, true, false}, {32, true, true}, {16, false, true}};
  for (const Case& c : cases) {
    TextScreen t;
    t.state.crtc[0x0A] = 0x20;
    if (!c.blink_enabled) t.state.attr[0x10] &= static_cast<uint8_t>(~0x08);
    Look look;
    look.blink_enabled = c.blink_enabled;
    look.blink_visible = c.visible;
    ExpectText(t, c.frame, look,
               "frame " + std::to_string(c.frame) + (c.blink_enabled ? " blink" : " bright"));
  }
}

TEST(Text, CursorBlinksInTheForegroundColour) {
  struct Case {
    uint64_t frame;
    uint8_t start;  // CRTC 0Ah
    uint8_t end;    // CRTC 0Bh
    bool visible;
  };
  const Case cases[] = {{0, 0x0D, 0x0E, true},  {7, 0x0D, 0x0E, true},  {8, 0x0D, 0x0E, false},
                        {16, 0x0D, 0x0E, true}, {0, 0x2D, 0x0E, false}, {0, 0x00, 0x0F, true},
                        {0, 0x0E, 0x0D, false}};
  for (const Case& c : cases) {
    TextScreen t;
    t.state.crtc[0x0A] = c.start;
    t.state.crtc[0x0B] = c.end;
    const int cell = 80 + 3;  // the blinking block on row 1: the cursor ignores character blink
    t.state.crtc[0x0E] = cell >> 8;
    t.state.crtc[0x0F] = cell & 0xFF;
    Look look;
    look.blink_visible = (c.frame & 16) == 0;
    if (c.visible) {
      look.cursor_cell = cell;
      look.cursor_first = c.start & 0x1F;
      look.cursor_last = c.end;
    }
    ExpectText(t, c.frame, look,
               "frame " + std::to_string(c.frame) + " cursor " + std::to_string(c.start) + "-" +
                   std::to_string(c.end));
  }
}

TEST(Text, StartAddressAndPanning) {
  struct Case {
    uint16_t start;
    uint8_t pan;
    int shift;
  };
  // In 9-dot cells 8 is the unshifted position; 0-7 move by one to eight dots.
  const Case cases[] = {{0, 8, 0}, {0, 0, 1}, {0, 3, 4}, {0, 7, 8}, {80, 8, 0}, {1, 8, 0}};
  for (const Case& c : cases) {
    TextScreen t;
    t.state.crtc[0x0A] = 0x20;
    t.state.latched_start = c.start;
    t.state.latched_pan = c.pan;
    Look look;
    look.shift = c.shift;
    look.first_cell = c.start;
    ExpectText(t, 0, look, "start " + std::to_string(c.start) + " pan " + std::to_string(c.pan));
  }
}

TEST(Text, AttributeBit3SelectsCharacterMapA) {
  TextScreen t;
  t.state.crtc[0x0A] = 0x20;
  t.state.seq[0x03] = 0x04;  // map A = 1 (16 KB), map B = 0
  Glyph right_half{};
  right_half.fill(0x0F);
  PutGlyph(t.state, 0x41, right_half, 0x4000);
  t.Put(0, {0x41, 0x0F});  // bright: map A
  t.Put(1, {0x41, 0x07});  // normal: map B
  Frame f;
  RenderFrame(t.state, 0, f);
  EXPECT_EQ(f.pixels[0], TextColour(0));  // map A's glyph: left half empty
  EXPECT_EQ(f.pixels[7], TextColour(15));
  EXPECT_EQ(f.pixels[9], TextColour(7));  // map B's glyph: left half set
  EXPECT_EQ(f.pixels[9 + 7], TextColour(0));
}

TEST(Text, DotWidthAndHalfDotClock) {
  struct Case {
    uint8_t clocking;  // Sequencer 01h
    uint8_t columns;   // CRTC 01h + 1
    int width;
    int dot_width;  // frame pixels per dot
    int cell;       // dots per cell
    const char* mode;
  };
  const Case cases[] = {{0x00, 80, 720, 1, 9, "80x25 text"},
                        {0x01, 80, 640, 1, 8, "80x25 text"},
                        {0x08, 40, 720, 2, 9, "40x25 text"}};
  for (const Case& c : cases) {
    TextScreen t;
    t.state.crtc[0x0A] = 0x20;
    t.state.seq[0x01] = c.clocking;
    t.state.crtc[0x01] = static_cast<uint8_t>(c.columns - 1);
    Frame f;
    RenderFrame(t.state, 0, f);
    ASSERT_EQ(f.width, c.width) << c.mode;
    ASSERT_EQ(f.height, 400);
    EXPECT_EQ(DescribeMode(t.state), c.mode);
    // Cell 1 ('B' yellow on blue, diagonal): scan line r has dot r set.
    for (int line = 0; line < 8; ++line) {
      for (int dot = 0; dot < c.cell; ++dot) {
        const uint32_t want = TextColour(dot == line ? 14 : 1);
        for (int k = 0; k < c.dot_width; ++k) {
          EXPECT_EQ(f.pixels[line * c.width + (c.cell + dot) * c.dot_width + k], want)
              << c.mode << " width " << c.width << " line " << line << " dot " << dot;
        }
      }
    }
  }
}

TEST(Text, UnderlineOnlyForForeground1OnBackground0) {
  struct Case {
    uint8_t attribute;
    bool underlined;
  };
  // Colour text keeps the monochrome rule: bits 1-2 and 4-6 clear, bit 0 set.
  const Case cases[] = {{0x01, true},  {0x09, true},  {0x81, true},
                        {0x11, false}, {0x03, false}, {0x07, false}};
  for (const Case& c : cases) {
    TextScreen t;
    t.state.crtc[0x0A] = 0x20;
    t.state.crtc[0x14] = 0x0F;  // underline on the cell's last scan line
    t.Put(0, {0x20, c.attribute});
    Frame f;
    RenderFrame(t.state, 0, f);
    const int foreground = c.attribute & 0x0F, background = (c.attribute >> 4) & 0x07;
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(f.pixels[15 * 720 + x], TextColour(c.underlined ? foreground : background))
          << "attribute " << int(c.attribute) << " dot " << x;
      EXPECT_EQ(f.pixels[14 * 720 + x], TextColour(background)) << "attribute " << int(c.attribute);
    }
  }
}

TEST(Text, PresetRowScanStartsTheFirstRowPartway) {
  TextScreen t;
  t.state.crtc[0x0A] = 0x20;
  t.state.crtc[0x08] = 0x04;  // the first character row begins at its scan line 4
  Frame f;
  RenderFrame(t.state, 0, f);
  // Cell 1 ('B', yellow on blue) has dot (r & 7) set on scan line r of the cell.
  auto dot_of = [&](int y) {
    for (int dot = 0; dot < 8; ++dot) {
      if (f.pixels[static_cast<size_t>(y) * 720 + 9 + dot] == TextColour(14)) return dot;
    }
    return -1;
  };
  for (int y = 0; y < 12; ++y) EXPECT_EQ(dot_of(y), (y + 4) & 7) << "scan line " << y;
  // Scan line 12 is already row 1, whose cell 1 is a space on black.
  EXPECT_EQ(f.pixels[12 * 720 + 9], TextColour(0));
  EXPECT_EQ(f.pixels[12 * 720 + 27], TextColour(14));  // cell 83: the yellow block
}

}  // namespace
}  // namespace platform::vga
