// Code page 437, the character set of the PC's ROM font and text screen, as
// Unicode: for building the ROM fonts from Unicode console fonts and for text
// captures of the screen as UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace platform::bios {

// 00h is NUL (shown as a blank cell); 01h-1Fh and 7Fh are the graphic symbols
// the PC displays for those codes (☺ ☻ ♥ ... ⌂); FFh is the no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// The code whose glyph shows `c`, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);

// One code point as UTF-8 (U+FFFD for values that are not scalar values).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform::bios
