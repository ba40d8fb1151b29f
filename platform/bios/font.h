// The video ROM's fonts: 256 glyphs of code page 437, built once per process
// from PC console fonts (PSF, from Debian's console-data and console-setup-linux
// packages) by looking up each code's Unicode value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace platform::bios {

// One byte per glyph row, top row first, bit 7 the leftmost pixel.
struct Fonts {
  std::array<uint8_t, 256 * 8> font8x8;
  std::array<uint8_t, 256 * 14> font8x14;
  std::array<uint8_t, 256 * 16> font8x16;
};

// Built on first use; throws std::runtime_error naming the package to install
// when no usable font is found. UNCHAINED_FONT_DIR replaces /usr/share/consolefonts.
const Fonts& RomFonts();

// The glyph of `code` in a font of `height` rows per glyph.
inline std::span<const uint8_t> Glyph(std::span<const uint8_t> font, int height, uint8_t code) {
  return font.subspan(static_cast<size_t>(code) * height, static_cast<size_t>(height));
}

// Builds a 256-glyph code page 437 table of `height` rows from the PSF file at
// `path` (gzip-compressed or not). Throws std::runtime_error on a missing or
// unusable file. For RomFonts and for tests.
std::array<uint8_t, 256 * 16> LoadCp437Font(const std::string& path, int height);

// The path of a console font of `height` rows in `dir` that covers code page
// 437; throws std::runtime_error naming the package to install when none is there.
std::string FindConsoleFont(const std::string& dir, int height);

}  // namespace platform::bios
