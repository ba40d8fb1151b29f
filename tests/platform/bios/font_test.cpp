#include "platform/bios/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/bios/cp437.h"

namespace platform::bios {
namespace {

TEST(Cp437, CodesMapToTheirUnicodeCharacters) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x0F, U'☼'},      {0x10, U'►'}, {0x1F, U'▼'},
      {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'},      {0x80, U'Ç'}, {0x9B, U'¢'},
      {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'},      {0xC4, U'─'}, {0xC5, U'┼'},
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'},      {0xDC, U'▄'}, {0xDD, U'▌'},
      {0xDE, U'▐'}, {0xDF, U'▀'}, {0xE0, U'α'}, {0xE1, U'ß'},      {0xE3, U'π'}, {0xF0, U'≡'},
      {0xF8, U'°'}, {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
  }
}

TEST(Cp437, TheTableIsOneToOne) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  AppendUtf8(s, U'A');
  AppendUtf8(s, U'é');
  AppendUtf8(s, U'─');
  EXPECT_EQ(s, "A\xC3\xA9\xE2\x94\x80");
}

int Bits(std::span<const uint8_t> glyph) {
  int n = 0;
  for (uint8_t b : glyph) n += std::popcount(b);
  return n;
}

// Glyph shapes that follow from what the characters are, in both ROM fonts.
void CheckShapes(std::span<const uint8_t> font, int h) {
  SCOPED_TRACE("font of height " + std::to_string(h));
  const auto full = Glyph(font, h, 0xDB);
  for (int r = 0; r < h; ++r) EXPECT_EQ(full[r], 0xFF) << "full block row " << r;
  const auto upper = Glyph(font, h, 0xDF), lower = Glyph(font, h, 0xDC);
  // ▀ is full rows from the top, ▄ full rows to the bottom, about half the cell
  // each and never overlapping (the VGA's 16-line pair leaves row 7 empty).
  const auto run = [h](std::span<const uint8_t> g, bool from_top) {
    int n = 0;
    while (n < h && g[from_top ? n : h - 1 - n] == 0xFF) ++n;
    return n;
  };
  const int top = run(upper, true), bottom = run(lower, false);
  EXPECT_GE(top, h / 2 - 1);
  EXPECT_GE(bottom, h / 2 - 1);
  EXPECT_LE(top + bottom, h);
  EXPECT_EQ(Bits(upper), 8 * top);
  EXPECT_EQ(Bits(lower), 8 * bottom);
  const auto left = Glyph(font, h, 0xDD), right = Glyph(font, h, 0xDE);
  for (int r = 0; r < h; ++r) {
    EXPECT_EQ(left[r], 0xF0) << "left half row " << r;
    EXPECT_EQ(right[r], 0x0F) << "right half row " << r;
  }
  // ─: every row empty except a full-width line.
  int lines = 0;
  for (uint8_t b : Glyph(font, h, 0xC4)) {
    EXPECT_TRUE(b == 0x00 || b == 0xFF) << int(b);
    lines += b == 0xFF;
  }
  EXPECT_GE(lines, 1);
  // │: the same non-empty column pattern on every row.
  const auto bar = Glyph(font, h, 0xB3);
  EXPECT_NE(bar[0], 0);
  for (int r = 0; r < h; ++r) EXPECT_EQ(bar[r], bar[0]) << "vertical line row " << r;
  // ┼ is ─ and │ together.
  const auto cross = Glyph(font, h, 0xC5);
  const auto horizontal = Glyph(font, h, 0xC4);
  for (int r = 0; r < h; ++r) {
    EXPECT_EQ(cross[r], horizontal[r] | bar[r]) << "cross row " << r;
  }
  // ┌ has no pixels above the line and none left of the bar.
  const auto corner = Glyph(font, h, 0xDA);
  const int line_row = [&] {
    for (int r = 0; r < h; ++r) {
      if (horizontal[r] == 0xFF) return r;
    }
    return 0;
  }();
  for (int r = 0; r < line_row; ++r) EXPECT_EQ(corner[r], 0) << "corner row " << r;
  EXPECT_EQ(corner[h - 1], bar[0]);
  // The shades grow darker: light, medium, dark, and none is empty or full.
  const int light = Bits(Glyph(font, h, 0xB0)), medium = Bits(Glyph(font, h, 0xB1)),
            dark = Bits(Glyph(font, h, 0xB2));
  EXPECT_GT(light, 0);
  EXPECT_LT(light, medium);
  EXPECT_LT(medium, dark);
  EXPECT_LT(dark, 8 * h);
  // Blank cells and printable letters.
  EXPECT_EQ(Bits(Glyph(font, h, 0x00)), 0);
  EXPECT_EQ(Bits(Glyph(font, h, 0x20)), 0);
  EXPECT_GT(Bits(Glyph(font, h, 'A')), 8);
  EXPECT_GT(Bits(Glyph(font, h, 0x01)), 8);  // ☺
  EXPECT_NE(Bits(Glyph(font, h, 'O')), Bits(Glyph(font, h, 'I')));
}

TEST(RomFonts, BoxDrawingAndBlocksHaveTheirShapes) {
  const Fonts& f = RomFonts();
  CheckShapes(f.font8x8, 8);
  CheckShapes(f.font8x14, 14);
  CheckShapes(f.font8x16, 16);
}

// Glyphs as an emulated IBM VGA draws them (read off DOSBox's text screens with
// tools/fontcheck), one or more from each console font the ROM fonts are built from.
TEST(RomFonts, GlyphsAreTheVgasOwn) {
  struct Case {
    uint8_t code;
    int height;
    std::vector<uint8_t> rows;
  };
  // clang-format off
  const Case cases[] = {
      {0x41, 8, {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {0xB2, 8, {0xDB, 0x77, 0xDB, 0xEE, 0xDB, 0x77, 0xDB, 0xEE}},
      {0xC9, 8, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},
      {0xF1, 8, {0x30, 0x30, 0xFC, 0x30, 0x30, 0x00, 0xFC, 0x00}},
      {0x9C, 8, {0x38, 0x6C, 0x64, 0xF0, 0x60, 0xE6, 0xFC, 0x00}},
      {0xF4, 8, {0x0E, 0x1B, 0x1B, 0x18, 0x18, 0x18, 0x18, 0x18}},
      {0x8E, 8, {0xC6, 0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}},
      {0xE0, 8, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},
      {0x02, 14, {0x00, 0x00, 0x7E, 0xFF, 0xDB, 0xFF, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E, 0x00, 0x00, 0x00}},
      {0x41, 14, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00}},
      {0x67, 14, {0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0xCC, 0xCC, 0xCC, 0x7C, 0x0C, 0xCC, 0x78, 0x00}},
      {0xFB, 14, {0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x3C, 0x1C, 0x00, 0x00, 0x00}},
      {0xF2, 14, {0x00, 0x00, 0x30, 0x18, 0x0C, 0x06, 0x0C, 0x18, 0x30, 0x00, 0x7E, 0x00, 0x00, 0x00}},
      {0xF1, 14, {0x00, 0x00, 0x00, 0x18, 0x18, 0x7E, 0x18, 0x18, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
      {0x82, 14, {0x00, 0x0C, 0x18, 0x30, 0x00, 0x7C, 0xC6, 0xFE, 0xC0, 0xC6, 0x7C, 0x00, 0x00, 0x00}},
      {0x03, 16, {0x00, 0x00, 0x00, 0x00, 0x6C, 0xFE, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00}},
      {0x41, 16, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
      {0x82, 16, {0x00, 0x0C, 0x18, 0x30, 0x00, 0x7C, 0xC6, 0xFE, 0xC0, 0xC0, 0xC6, 0x7C, 0x00, 0x00, 0x00, 0x00}},
      {0xE1, 16, {0x00, 0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xD8, 0xCC, 0xC6, 0xC6, 0xC6, 0xCC, 0x00, 0x00, 0x00, 0x00}},
      {0xEB, 16, {0x00, 0x00, 0x1E, 0x30, 0x18, 0x0C, 0x3E, 0x66, 0x66, 0x66, 0x66, 0x3C, 0x00, 0x00, 0x00, 0x00}},
  };
  // clang-format on
  const Fonts& f = RomFonts();
  for (const Case& c : cases) {
    const std::span<const uint8_t> font = c.height == 8    ? std::span<const uint8_t>(f.font8x8)
                                          : c.height == 14 ? std::span<const uint8_t>(f.font8x14)
                                                           : std::span<const uint8_t>(f.font8x16);
    const auto glyph = Glyph(font, c.height, c.code);
    EXPECT_EQ(std::vector<uint8_t>(glyph.begin(), glyph.end()), c.rows)
        << "code " << std::hex << int(c.code) << std::dec << ", " << c.height << " rows";
  }
}

TEST(RomFonts, TheFontIsBuiltOnce) { EXPECT_EQ(&RomFonts(), &RomFonts()); }

TEST(RomFonts, AMissingFontNamesThePackage) {
  const std::string empty = std::filesystem::temp_directory_path() / "unchained-no-fonts";
  std::filesystem::create_directories(empty);
  try {
    FindConsoleFont(empty, 8);
    FAIL() << "no font should have been found";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("console-setup-linux"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadCp437Font(empty + "/Uni2-VGA8.psf.gz", 8), std::runtime_error);
}

TEST(RomFonts, AFontOfTheWrongHeightIsRefused) {
  const std::string path = FindConsoleFont("/usr/share/consolefonts", 16);
  EXPECT_THROW(LoadCp437Font(path, 8), std::runtime_error);
}

}  // namespace
}  // namespace platform::bios
