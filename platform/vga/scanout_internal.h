// What scan-out derives from the registers once per frame, shared by the
// graphics and text renderers (scanout.cpp, scanout_graphics.cpp, scanout_text.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vga/vga_state.h"

namespace platform::vga::scanout {

// The widest line the CRTC can display: 256 character clocks of up to 9 dots,
// plus one character clock that pel panning may pull in.
inline constexpr int kMaxCharClocks = 257;
inline constexpr int kMaxDotsPerClock = 9;
using LineBuffer = std::array<uint8_t, kMaxCharClocks * kMaxDotsPerClock>;

enum class Kind : uint8_t { kText, kPlanar16, kColour256 };
enum class AddressSize : uint8_t { kByte, kWord, kDoubleword };

struct Geometry {
  Kind kind = Kind::kText;
  AddressSize address_size = AddressSize::kByte;
  bool word_bit15 = false;      // CRTC 17h bit 5: word mode takes address bit 0 from counter bit 15
  bool wide = false;            // SuperVGA: 8 pixels from two addresses per character clock
  bool half_dot_clock = false;  // Sequencer 01h bit 3: every pixel shown twice
  int chars = 0;                // character clocks per line (CRTC 01h + 1)
  int dots = 0;                 // pixels per character clock, before dot doubling
  int width = 0;                // frame pixels
  int height = 0;               // frame scan lines (vertical display end + 1)
  int max_scan_line = 0;        // CRTC 09h bits 0-4
  bool double_scan = false;     // CRTC 09h bit 7
  int line_compare = 0;         // 10 bits
  uint32_t row_advance = 0;     // counter units from one row to the next (2 x CRTC 13h)
  uint32_t start = 0;           // counter value of the first row (start address + byte panning)
  int preset_row_scan = 0;      // CRTC 08h bits 0-4
  int pan = 0;                  // pixels shifted in from the right
  bool pan_reset_at_compare = false;  // Attribute 10h bit 5
  bool blank = false;
  bool interleaved = false;    // Graphics 05h bit 5: two bits per pixel from plane pairs
  uint32_t row_scan_bits = 0;  // CRTC 17h bits 0-1 clear: address bits 13/14 from row scan
  uint32_t plane_size = 0;
  uint32_t plane_mask = 0;  // plane_size - 1 when it is a power of two, else 0
};

Geometry ComputeGeometry(const VgaState& state);

// The memory address the CRTC fetches for counter value n on row scan line
// row_scan (before wrapping to the plane).
inline uint32_t MemoryAddress(uint32_t n, int row_scan, const Geometry& g) {
  uint32_t address = n;
  switch (g.address_size) {
    case AddressSize::kByte:
      break;
    case AddressSize::kWord:
      address = (n << 1) | ((n >> (g.word_bit15 ? 15 : 13)) & 1);
      break;
    case AddressSize::kDoubleword:
      // Chain-4 stores of this adapter land at (address & ~3) of a plane, so the
      // picture is read back at 4n without the address rotation.
      address = n << 2;
      break;
  }
  if (g.row_scan_bits != 0) {
    // CGA-style banks: row scan bits 0 and 1 stand in for address bits 13 and 14.
    const uint32_t from_scan = (static_cast<uint32_t>(row_scan) & 0x03) << 13;
    address = (address & ~g.row_scan_bits) | (from_scan & g.row_scan_bits);
  }
  return address;
}

// Where plane 0's byte of a memory address lies in the interleaved video memory;
// the address wraps at the end of a plane.
inline size_t PlaneIndex(uint32_t address, const Geometry& g) {
  const uint32_t wrapped = g.plane_mask ? (address & g.plane_mask) : (address % g.plane_size);
  return static_cast<size_t>(wrapped) * 4;
}

// Fills `line` with one colour index per pixel for the scan line whose row begins
// at counter value row_start: pixels [0, chars * dots + dots) so that panning can
// take the first `pan` of them away.
void FetchColour256(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
                    LineBuffer& line);
void FetchPlanar16(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
                   LineBuffer& line);

struct TextBlink {
  bool cursor_on = false;  // the cursor's half of its 16-frame cycle
  bool chars_on = false;   // blinking characters' half of the 32-frame cycle
};
constexpr TextBlink BlinkAt(uint64_t frame_number) {
  return TextBlink{(frame_number & 8) == 0, (frame_number & 16) == 0};
}
void FetchText(const VgaState& state, const Geometry& g, uint32_t row_start, int row_scan,
               TextBlink blink, LineBuffer& line);

}  // namespace platform::vga::scanout
