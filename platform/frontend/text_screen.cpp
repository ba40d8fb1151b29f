#include "platform/frontend/text_screen.h"

#include "platform/bios/cp437.h"

namespace platform::frontend {
namespace {

// Bytes 00h, 20h and FFh all show as an empty cell.
bool IsBlankCell(uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

}  // namespace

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
      bios::AppendUtf8(out, IsBlankCell(c) ? U' ' : cp437(c));
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform::frontend
