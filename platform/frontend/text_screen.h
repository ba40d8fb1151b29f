// The text screen as UTF-8, for text captures: one line per row, each ending
// in '\n', trailing blanks trimmed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace platform::frontend {

// Code page 437 byte -> Unicode code point (the BIOS font's table).
using CodePageTable = std::function<char32_t(uint8_t)>;

// `cells` holds the character bytes of `rows` rows of `cols` cells, `stride`
// bytes apart (2 for character/attribute pairs as at B800h, 1 for plane 0 alone).
// Cells beyond the end of `cells` read as blanks.
std::string TextScreenToUtf8(std::span<const uint8_t> cells, int cols, int rows, int stride,
                             const CodePageTable& cp437);

}  // namespace platform::frontend
