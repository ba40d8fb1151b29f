#include "platform/vga/timing.h"

#include "platform/vga/register_map.h"
#include "platform/vga/registers.h"

namespace platform::vga {
namespace {

uint32_t DotClock(const VgaState& s) {
  switch ((s.misc_output >> 2) & 3) {
    case 0:
      return kClock25Hz;
    case 1:
      return kClock28Hz;
    default:
      // Clock select 2 and 3 are the board's own: on a plain VGA they name an
      // external clock nobody fits, so the 25 MHz crystal is assumed.
      if ((s.seq_extended_mode & kExtendedModeWide) == 0) return kClock25Hz;
      return ((s.misc_output >> 2) & 3) == 2 ? kClock36Hz : kClock40Hz;
  }
}

Nanoseconds RoundedNs(uint64_t dots, uint32_t clock) {
  return (dots * kNsPerSecond + clock / 2) / clock;
}

}  // namespace

VideoTiming ComputeTiming(const VgaState& s) {
  VideoTiming t;
  t.dot_clock_hz = DotClock(s);
  t.dots_per_char = EightDotClocks(s.seq) ? 8 : 9;
  if (HalfDotClock(s.seq)) t.dots_per_char *= 2;
  t.chars_per_line = HorizontalTotal(s.crtc);
  t.display_chars = HorizontalDisplayed(s.crtc);

  const uint32_t total = VerticalTotal(s.crtc);
  const uint32_t display_end = VerticalDisplayEnd(s.crtc);
  const uint32_t retrace_start = VerticalRetraceStart(s.crtc);
  // The end is a 4-bit compare against the counter, so it is the first line
  // after the start whose low bits match.
  uint32_t retrace_end = (retrace_start & ~0xFu) | VerticalRetraceEnd(s.crtc);
  if (retrace_end <= retrace_start) retrace_end += 16;

  // Mode control bit 2: the vertical counter advances every second scan line,
  // so each vertical value counts two lines.
  const uint32_t scale = VerticalByTwo(s.crtc) ? 2 : 1;
  t.lines_per_frame = (total + 2) * scale;
  t.display_lines = (display_end + 1) * scale;
  t.retrace_start_line = retrace_start * scale;
  t.retrace_end_line = retrace_end * scale;

  t.line_ns = RoundedNs(t.dots_per_line(), t.dot_clock_hz);
  t.frame_ns = RoundedNs(t.dots_per_frame(), t.dot_clock_hz);
  return t;
}

uint64_t DotsIn(Nanoseconds elapsed, uint32_t clock) {
  // Whole seconds and the rest apart, so the products stay far below 2^64.
  const uint64_t seconds = elapsed / kNsPerSecond;
  const uint64_t rest = elapsed % kNsPerSecond;
  return seconds * clock + rest * clock / kNsPerSecond;
}

Nanoseconds TimeForDots(uint64_t dots, uint32_t clock) {
  const uint64_t seconds = dots / clock;
  const uint64_t rest = dots % clock;
  return seconds * kNsPerSecond + (rest * kNsPerSecond + clock - 1) / clock;
}

}  // namespace platform::vga
