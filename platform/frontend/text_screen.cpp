#include "platform/frontend/text_screen.h"

namespace platform::frontend {
namespace {

// Bytes 00h, 20h and FFh all show as an empty cell.
bool IsBlankCell(uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string TextScreenToUtf8(std::span<const uint8_t> cells, int cols, int rows, int stride,
                             const CodePageTable& cp437) {
  std::string out;
  if (cols <= 0 || rows <= 0 || stride <= 0) return out;
  auto cell = [&](int row, int col) -> uint8_t {
    const size_t at = (static_cast<size_t>(row) * cols + col) * stride;
    return at < cells.size() ? cells[at] : 0x20;
  };
  for (int row = 0; row < rows; ++row) {
    int used = cols;
    while (used > 0 && IsBlankCell(cell(row, used - 1))) --used;
    for (int col = 0; col < used; ++col) {
      const uint8_t c = cell(row, col);
      // A blank glyph is a space whatever the table says (NUL has no place in text).
      AppendUtf8(IsBlankCell(c) ? U' ' : cp437(c), out);
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform::frontend
