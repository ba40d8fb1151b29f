// Display timing as a pure function of the registers, and the integer maths
// that turns the machine clock into a beam position. Implemented in timing.cpp.
#pragma once

#include <cstdint>

#include "platform/core/costs.h"
#include "platform/vga/vga_state.h"

namespace platform::vga {

// The two crystals of the IBM VGA, and the two extra clocks our SuperVGA
// offers (clock select 2 and 3) for its extended modes.
inline constexpr uint32_t kClock25Hz = 25'175'000;
inline constexpr uint32_t kClock28Hz = 28'322'000;
inline constexpr uint32_t kClock36Hz = 36'000'000;
inline constexpr uint32_t kClock40Hz = 40'000'000;

struct VideoTiming {
  uint32_t dot_clock_hz = kClock25Hz;  // Misc Output bits 2-3
  uint32_t dots_per_char = 8;          // Sequencer 01h bit 0 (8/9), doubled by bit 3
  uint32_t chars_per_line = 5;         // CRTC 00h + 5
  uint32_t display_chars = 1;          // CRTC 01h + 1
  uint32_t lines_per_frame = 2;        // vertical total + 2 (scan lines)
  uint32_t display_lines = 1;          // vertical display end + 1
  // Vertical retrace covers lines [start, end): it begins when the line counter
  // equals the 10-bit start and ends at the next line whose low 4 bits equal
  // CRTC 11h bits 0-3, so it lasts 1 to 16 lines.
  uint32_t retrace_start_line = 0;
  uint32_t retrace_end_line = 0;
  // Rounded to the nearest nanosecond from the exact rational values. The beam
  // position itself is computed in whole dots (DotsIn), so it never drifts.
  Nanoseconds line_ns = 0;
  Nanoseconds frame_ns = 0;

  uint64_t dots_per_line() const { return uint64_t{chars_per_line} * dots_per_char; }
  uint64_t dots_per_frame() const { return dots_per_line() * lines_per_frame; }
  bool operator==(const VideoTiming&) const = default;
};

VideoTiming ComputeTiming(const VgaState& state);

// Whole dots the clock produces in `elapsed`, rounded down (exact, no overflow).
uint64_t DotsIn(Nanoseconds elapsed, uint32_t dot_clock_hz);
// The first time, from zero, at which DotsIn reaches `dots`.
Nanoseconds TimeForDots(uint64_t dots, uint32_t dot_clock_hz);

}  // namespace platform::vga
