// The beam: where in the frame the CRT controller is at the machine's time,
// Input Status 1 from that, and the event at the start of each vertical retrace.
#include "platform/core/machine.h"
#include "platform/core/port_bus.h"
#include "platform/vga/register_map.h"
#include "platform/vga/registers.h"
#include "platform/vga/vga.h"

namespace platform::vga {

uint64_t Vga::BeamDot() const {
  const uint64_t dots = anchor_dot_ + DotsIn(machine_.now() - anchor_time_, timing_.dot_clock_hz);
  return dots % timing_.dots_per_frame();
}

Vga::BeamPosition Vga::beam() {
  if (decode_pending_) Refresh();
  const uint64_t dot = BeamDot();
  return BeamPosition{static_cast<uint32_t>(dot / timing_.dots_per_line()),
                      static_cast<uint32_t>(dot % timing_.dots_per_line() / timing_.dots_per_char)};
}

// Retrace polls read this port thousands of times a frame; the answer holds
// until the beam crosses the end of a line's display or the start of a line,
// so it is worked out again only then, and the bus answers the polls till then.
uint8_t Vga::InputStatus1() {
  if (decode_pending_) Refresh();
  const Nanoseconds now = machine_.now();
  if (now >= status_until_) WorkOutStatus(now);
  // A read clears the attribute flip-flop, so the bus may answer only while it is clear.
  if (!state_.attr_expect_data) {
    machine_.ports().LendReading(
        this,
        DirectReading{ColorIo() ? kPortColorStatus1 : kPortMonoStatus1, status_, status_until_});
  }
  return status_;
}

void Vga::WorkOutStatus(Nanoseconds now) {
  const uint64_t dots = anchor_dot_ + DotsIn(now - anchor_time_, timing_.dot_clock_hz);
  const uint64_t dots_per_line = timing_.dots_per_line();
  const uint64_t dot = dots % timing_.dots_per_frame();
  const uint64_t line = dot / dots_per_line;
  const uint64_t within = dot % dots_per_line;
  const uint64_t display_end = uint64_t{timing_.display_chars} * timing_.dots_per_char;
  uint8_t status = 0;
  const bool displaying = line < timing_.display_lines && within < display_end;
  if (!displaying) status |= kStatusDisplayOff;
  // Mode control bit 7 clear holds the sync outputs off.
  const bool sync = (state_.crtc[kCrtcModeControl] & kModeControlEnableSync) != 0;
  if (sync && line >= timing_.retrace_start_line && line < timing_.retrace_end_line) {
    status |= kStatusRetrace;
  }
  // Vertical edges fall on line starts; the horizontal one ends the display.
  const uint64_t edge = displaying ? display_end : dots_per_line;
  status_ = status;
  status_until_ =
      anchor_time_ + TimeForDots(dots - within + edge - anchor_dot_, timing_.dot_clock_hz);
}

void Vga::ForgetStatus() {
  status_until_ = 0;
  machine_.ports().TakeBackReading(this);
}

// New timing takes effect at once, with the beam staying on the line and
// character it had reached (taken modulo the new totals), so the picture
// position stays continuous.
void Vga::TimingMayHaveChanged() {
  ForgetStatus();
  const VideoTiming next = ComputeTiming(state_);
  if (next == timing_) return;
  const uint64_t dot = BeamDot();
  const uint64_t line = dot / timing_.dots_per_line();
  const uint64_t character = dot % timing_.dots_per_line() / timing_.dots_per_char;
  timing_ = next;
  anchor_time_ = machine_.now();
  anchor_dot_ = line % next.lines_per_frame * next.dots_per_line() +
                character % next.chars_per_line * next.dots_per_char;
  ArmRetrace();
}

// Arms the event for the next time the beam reaches the first dot of the
// retrace start line, strictly after now.
void Vga::ArmRetrace() {
  Scheduler& scheduler = machine_.scheduler();
  if (timing_.retrace_start_line >= timing_.lines_per_frame) {
    scheduler.Disarm(retrace_slot_);  // the counter never reaches the start
    return;
  }
  const uint64_t frame = timing_.dots_per_frame();
  const uint64_t now_dot =
      anchor_dot_ + DotsIn(machine_.now() - anchor_time_, timing_.dot_clock_hz);
  uint64_t target =
      now_dot - now_dot % frame + timing_.retrace_start_line * timing_.dots_per_line();
  if (target <= now_dot) target += frame;
  next_retrace_dot_ = target;
  scheduler.Arm(retrace_slot_,
                anchor_time_ + TimeForDots(target - anchor_dot_, timing_.dot_clock_hz));
}

void Vga::LatchStartAndPanning() {
  const uint16_t start = StartAddress(state_.crtc);
  const auto pan = static_cast<uint8_t>(state_.attr[kAttrPanning] & 0x0F);
  if (start != state_.latched_start || pan != state_.latched_pan) ++state_.generation;
  state_.latched_start = start;
  state_.latched_pan = pan;
}

void Vga::OnRetrace() {
  // The CRT controller takes the start address and panning for the next frame.
  LatchStartAndPanning();
  ++retraces_;
  next_retrace_dot_ += timing_.dots_per_frame();
  machine_.scheduler().Arm(
      retrace_slot_,
      anchor_time_ + TimeForDots(next_retrace_dot_ - anchor_dot_, timing_.dot_clock_hz));
  if (listener_) listener_();
}

}  // namespace platform::vga
