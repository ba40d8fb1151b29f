#include "platform/frontend/text_screen.h"

#include <gtest/gtest.h>

#include "platform/bios/cp437.h"

#include <vector>

namespace platform::frontend {
namespace {

// A few code page 437 entries, from the code page's published chart.
char32_t TestCp437(uint8_t c) {
  switch (c) {
    case 0x01:
      return U'\u263A';  // white smiling face
    case 0x82:
      return U'\u00E9';  // e acute
    case 0xB0:
      return U'\u2591';  // light shade
    case 0xC9:
      return U'\u2554';  // double down and right
    case 0xCD:
      return U'\u2550';  // double horizontal
    case 0xE1:
      return U'\u00DF';  // sharp s
    default:
      return c < 0x80 ? c : U'?';
  }
}

// Character/attribute pairs as the text buffer at B800h holds them.
std::vector<uint8_t> Screen(int cols, int rows, const std::vector<std::string>& lines) {
  std::vector<uint8_t> cells(static_cast<size_t>(cols) * rows * 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t col = 0; col < lines[row].size(); ++col) {
      cells[(row * cols + col) * 2] = static_cast<uint8_t>(lines[row][col]);
    }
  }
  return cells;
}

TEST(TextScreen, RowsBecomeLinesWithTrailingBlanksTrimmed) {
  const std::vector<uint8_t> cells =
      Screen(80, 25, {"C:\\>LOADDEMO", "", "  indented  ", std::string(80, 'x')});
  const std::string text = TextScreenToUtf8(cells, 80, 25, 2, TestCp437);
  std::string expected = "C:\\>LOADDEMO\n\n  indented\n" + std::string(80, 'x') + "\n";
  for (int row = 4; row < 25; ++row) expected += "\n";
  EXPECT_EQ(text, expected);
}

TEST(TextScreen, CodePageBytesBecomeUtf8) {
  const std::vector<uint8_t> cells =
      Screen(8, 2, {"\xC9\xCD\xCD", std::string("\x01 caf\x82\xE1\xB0")});
  EXPECT_EQ(TextScreenToUtf8(cells, 8, 2, 2, TestCp437),
            "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\n"  // U+2554 U+2550 U+2550
            "\xE2\x98\xBA"
            " caf"
            "\xC3\xA9"
            "\xC3\x9F"
            "\xE2\x96\x91\n");  // U+263A ... U+2591
}

TEST(TextScreen, BlankGlyphsAreSpacesAndAreTrimmed) {
  // 00h and FFh show as empty cells, like 20h.
  const std::vector<uint8_t> chars = {'a', 0x00, 'b', 0xFF, 0x00, 0x20, 0xFF, 0x00};
  EXPECT_EQ(TextScreenToUtf8(chars, 4, 2, 1, TestCp437), "a b\n\n");
}

TEST(TextScreen, OtherSizesAndShortMemory) {
  const std::vector<uint8_t> cells = Screen(40, 2, {"forty columns", "second"});
  EXPECT_EQ(TextScreenToUtf8(cells, 40, 2, 2, TestCp437), "forty columns\nsecond\n");
  // Rows past the end of the memory given read as blank.
  EXPECT_EQ(TextScreenToUtf8(cells, 40, 3, 2, TestCp437), "forty columns\nsecond\n\n");
  EXPECT_EQ(TextScreenToUtf8(cells, 0, 25, 2, TestCp437), "");
}

TEST(TextScreen, Utf8Encoding) {
  struct Case {
    char32_t code_point;
    const char* utf8;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x07FF, "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80"},
      {0x2591, "\xE2\x96\x91"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},  // a lone surrogate is no character
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    bios::AppendUtf8(out, c.code_point);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<uint32_t>(c.code_point);
  }
}

}  // namespace
}  // namespace platform::frontend
