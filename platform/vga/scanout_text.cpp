// Text cells: character in plane 0, attribute in plane 1, glyphs in plane 2.
#include "platform/vga/register_map.h"
#include "platform/vga/registers.h"
#include "platform/vga/scanout_internal.h"

namespace platform::vga::scanout {
namespace {

// Sequencer 03h selects a character map of 8 KB; map m lies at m/2 x 16 KB plus
// 8 KB for odd maps (0, 16, 32, 48 KB then 8, 24, 40, 56 KB).
uint32_t CharacterMapOffset(int select) {
  return static_cast<uint32_t>(((select & 0x03) << 1) | (select >> 2)) * 0x2000;
}

}  // namespace

void FetchText(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
               TextBlink blink, LineBuffer& line) {
  const uint8_t* vram = state.vram.data();
  const uint8_t map_select = state.seq[kSeqCharMap];
  // Attribute bit 3 chooses map A (bits 5, 3-2), clear it map B (bits 4, 1-0).
  const uint32_t map_a =
      CharacterMapOffset(((map_select >> 3) & 0x04) | ((map_select >> 2) & 0x03));
  const uint32_t map_b = CharacterMapOffset(((map_select >> 2) & 0x04) | (map_select & 0x03));
  const uint8_t mode_control = state.attr[kAttrMode];
  const bool blink_enabled = (mode_control & kAttrModeBlink) != 0;
  const bool line_graphics = (mode_control & kAttrModeLineGraphics) != 0;

  const uint8_t cursor_start = state.crtc[kCrtcCursorStart];
  const int cursor_end = state.crtc[kCrtcCursorEnd] & 0x1F;
  const bool cursor_line = (cursor_start & kCursorOff) == 0 && blink.cursor_on &&
                           (cursor_start & 0x1F) <= row_scan && row_scan <= cursor_end;
  const uint32_t cursor_location = CursorLocation(state.crtc);
  const bool underline_line = (state.crtc[kCrtcUnderline] & 0x1F) == row_scan;

  uint8_t* out = line.data();
  uint32_t n = row_start;
  for (int i = 0; i <= g.chars; ++i, ++n) {
    const uint8_t* cell = vram + PlaneIndex(MemoryAddress(n, row_scan, g), g);
    const uint8_t code = cell[0];
    const uint8_t attribute = cell[1];
    const uint8_t foreground = attribute & 0x0F;
    uint8_t background = attribute >> 4;
    uint8_t shown = foreground;
    if (blink_enabled) {
      background &= 0x07;  // bit 7 blinks instead of brightening the background
      if ((attribute & 0x80) && !blink.chars_on) shown = background;
    }
    const uint32_t font = (attribute & 0x08) ? map_a : map_b;
    uint8_t glyph = vram[PlaneIndex(font + code * 32u + row_scan, g) + 2];
    bool solid = false;
    // Colour text underlines only the attributes with foreground 1 on background 0.
    if (underline_line && (attribute & 0x77) == 0x01) solid = true;
    if (solid) glyph = 0xFF;
    if (cursor_line && (n & 0xFFFF) == cursor_location) {
      solid = true;
      glyph = 0xFF;
      shown = foreground;
    }
    for (int bit = 7; bit >= 0; --bit) *out++ = ((glyph >> bit) & 1) ? shown : background;
    if (g.dots == 9) {
      // The ninth dot repeats the eighth for the line-drawing codes C0h-DFh.
      const bool repeat = solid || (line_graphics && code >= 0xC0 && code <= 0xDF);
      *out++ = (repeat && (glyph & 1)) ? shown : background;
    }
  }
}

}  // namespace platform::vga::scanout
