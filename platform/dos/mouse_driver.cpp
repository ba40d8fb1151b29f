/*
 * Turns relative motion and button changes from a front end into emulated mouse interrupts, and
 * answers the program's int 33h calls. Move, Press and Release only queue an event through Post;
 * its effect waits until OnIrq takes it from the queue, updates the position, counts or buttons
 * and, if the mask allows, far-calls the program's handler. OnInt33 reads and sets the same state.
 * One event is taken per interrupt, and OnIrq raises the line again while more are waiting.
 */
#include "platform/dos/mouse_driver.h"

#include <algorithm>
#include <utility>

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pic.h"

namespace platform {
namespace {

constexpr size_t kMaxEvents = 256;  // a mouse nobody reads stops queueing
constexpr uint16_t kInstalled = 0xFFFF;
// Reported to the program on reset, though the queue, the counts and the condition bits also take
// button 2.
constexpr uint16_t kButtonCount = 2;

uint16_t Word(int v) { return static_cast<uint16_t>(v); }
// Register values are read as signed, so 0xFFF0 is -16 and can be clipped like another coordinate.
int Signed(uint16_t v) { return static_cast<int16_t>(v); }

}  // namespace

MouseDriver::MouseDriver(Machine& machine) : machine_(machine) {
  // Both vectors are in place before the IRQ is unmasked below. The handlers keep a plain pointer
  // to this object, so it must live as long as they can be called.
  machine_.SetVector(kMouseVector, machine_.RegisterHandler("mouse interrupt (IRQ4)",
                                                            [this](Registers&) { OnIrq(); }));
  machine_.SetVector(
      kMouseServiceVector,
      machine_.RegisterHandler("mouse driver (int 33h)", [this](Registers& r) { OnInt33(r); }));
  // The driver unmasks its IRQ at the interrupt controller, as a DOS mouse driver does.
  const uint8_t imr = machine_.ports().Read(Pic::kDataPort);
  machine_.ports().Write(Pic::kDataPort, static_cast<uint8_t>(imr & ~(1u << kMouseIrq)));
  Reset();
}

void MouseDriver::Move(int dx_mickeys, int dy_mickeys) {
  if (dx_mickeys == 0 && dy_mickeys == 0) return;
  Post(Event{dx_mickeys, dy_mickeys, -1, false});
}

void MouseDriver::Press(int button) {
  if (button >= 0 && button < 3) Post(Event{0, 0, button, true});
}

void MouseDriver::Release(int button) {
  if (button >= 0 && button < 3) Post(Event{0, 0, button, false});
}

// Raises the IRQ only when the queue goes from empty to one event; after that OnIrq keeps the
// chain going. On a full queue, motion is added to a last event that is also motion, so distance
// is kept; anything else is dropped.
void MouseDriver::Post(const Event& e) {
  if (events_.size() >= kMaxEvents) {
    if (e.button < 0 && events_.back().button < 0) {
      events_.back().dx += e.dx;
      events_.back().dy += e.dy;
    }
    return;
  }
  events_.push_back(e);
  if (events_.size() == 1) machine_.pic().Raise(kMouseIrq);
}

int MouseDriver::screen_span_y() const {
  // Bit 7 is masked off so that a mode number with it set still picks the same case.
  const uint8_t mode = bios::Bda8(machine_, bios::kBdaVideoMode) & 0x7F;
  switch (mode) {
    case 0x0F:
    case 0x10:
      return 350;
    case 0x11:
    case 0x12:
      return 480;
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x07: {  // text: eight mickey rows per character row
      const int rows = bios::Bda8(machine_, bios::kBdaRowsMinus1) + 1;
      // A row count outside 25 to 60 counts as 25: a stored 49 gives 50 rows and a span of 400, a
      // stored 0 gives 200.
      return (rows >= 25 && rows <= 60 ? rows : 25) * 8;
    }
    default:
      return 200;
  }
}

void MouseDriver::SetRangesForMode() {
  min_x_ = 0;
  max_x_ = screen_span_x() - 1;
  min_y_ = 0;
  max_y_ = screen_span_y() - 1;
}

// Sets the ranges before centring, because the centre comes from them: 0 to 639 gives x 320. The
// queue and buttons_ are left alone, so a button held across a reset still reads as down.
void MouseDriver::Reset() {
  SetRangesForMode();
  x_ = (min_x_ + max_x_ + 1) / 2;
  y_ = (min_y_ + max_y_ + 1) / 2;
  cursor_level_ = -1;
  mask_ = 0;
  handler_ = FarPtr{};
  ratio_x_ = 8;
  ratio_y_ = 16;
  sub_x_ = sub_y_ = 0;
  mickeys_x_ = mickeys_y_ = 0;
  motion_x_ = motion_y_ = 0;
  counts_ = {};
}

void MouseDriver::Clip() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::OnIrq() {
  uint16_t condition = 0;
  if (!events_.empty()) {
    const Event e = events_.front();
    events_.pop_front();
    if (e.button < 0) {
      mickeys_x_ = Word(mickeys_x_ + e.dx);
      mickeys_y_ = Word(mickeys_y_ + e.dy);
      // The running counts and the motion counts take the same mickeys, but only the motion counts
      // are cleared by function 0Bh.
      motion_x_ = static_cast<int16_t>(Word(motion_x_ + e.dx));
      motion_y_ = static_cast<int16_t>(Word(motion_y_ + e.dy));
      // Pixels = mickeys * 8 / ratio; what is left over waits for the next motion.
      sub_x_ += e.dx * 8;
      // With ratio 16, a move of 3 mickeys gives 24, so 1 pixel and 8 left over. Division
      // truncates toward zero, so -3 gives -1 pixel and -8 left over.
      sub_y_ += e.dy * 8;
      const int move_x = sub_x_ / ratio_x_;
      const int move_y = sub_y_ / ratio_y_;
      sub_x_ -= move_x * ratio_x_;
      sub_y_ -= move_y * ratio_y_;
      x_ += move_x;
      y_ += move_y;
      Clip();
      condition = kMouseMoved;
    } else {
      const auto bit = static_cast<uint16_t>(1u << e.button);
      const bool was_down = (buttons_ & bit) != 0;
      ButtonCounts& c = counts_[e.button];
      // Only a real change of state counts: a second press, or a release of a button that is not
      // down, uses up its interrupt but changes nothing.
      if (e.press && !was_down) {
        buttons_ |= bit;
        ++c.presses;
        c.press_x = Word(x_);
        c.press_y = Word(y_);
        // Each button's pair of bits lies two above the last: button 1 gives 0x02 << 2, which is
        // kMouseRightPressed.
        condition = static_cast<uint16_t>(kMouseLeftPressed << (2 * e.button));
      } else if (!e.press && was_down) {
        buttons_ &= static_cast<uint16_t>(~bit);
        ++c.releases;
        c.release_x = Word(x_);
        c.release_y = Word(y_);
        condition = static_cast<uint16_t>(kMouseLeftReleased << (2 * e.button));
      }
    }
  }
  // The state is already updated here, so a handler that calls int 33h sees the new position and
  // buttons.
  if ((condition & mask_) && !handler_.null()) {
    Registers r;
    r.ax = condition;
    r.bx = buttons_;
    r.cx = Word(x_);
    r.dx = Word(y_);
    r.si = mickeys_x_;
    r.di = mickeys_y_;
    machine_.CallFar(handler_, r);
  }
  // Sent even when the queue was empty or no handler ran; without it the controller would hold
  // back further mouse interrupts.
  Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
  // The next report is another interrupt.
  if (!events_.empty()) machine_.pic().Raise(kMouseIrq);
}

void MouseDriver::OnInt33(Registers& regs) {
  const uint16_t function = regs.ax;
  switch (function) {
    case 0x0000:  // reset and status
    case 0x0021:  // software reset
      Reset();
      regs.ax = kInstalled;
      regs.bx = kButtonCount;
      return;
    case 0x0001:  // show cursor: the counter stops at 0
      if (cursor_level_ < 0) ++cursor_level_;
      return;
    case 0x0002:  // hide cursor
      --cursor_level_;
      return;
    case 0x0003:  // position and buttons
      regs.bx = buttons_;
      regs.cx = Word(x_);
      regs.dx = Word(y_);
      return;
    case 0x0004:  // set position
      x_ = Signed(regs.cx);
      y_ = Signed(regs.dx);
      Clip();
      return;
    case 0x0005:    // button press data
    case 0x0006: {  // button release data
      const int button = regs.bx;
      regs.ax = buttons_;
      // BX is unsigned here, so this one test keeps counts_ within its three entries.
      if (button > 2) {
        regs.bx = regs.cx = regs.dx = 0;
        return;
      }
      ButtonCounts& c = counts_[button];
      if (function == 0x0005) {
        regs.bx = c.presses;
        regs.cx = c.press_x;
        regs.dx = c.press_y;
        // Only the count asked for is cleared; the last position stays and is returned again next
        // time.
        c.presses = 0;
      } else {
        regs.bx = c.releases;
        regs.cx = c.release_x;
        regs.dx = c.release_y;
        c.releases = 0;
      }
      return;
    }
    case 0x0007:
    case 0x0008: {  // horizontal / vertical range
      int lo = Signed(regs.cx), hi = Signed(regs.dx);
      // std::clamp needs the lower bound first, so a reversed pair is put in order.
      if (lo > hi) std::swap(lo, hi);
      if (function == 0x0007) {
        min_x_ = lo;
        max_x_ = hi;
      } else {
        min_y_ = lo;
        max_y_ = hi;
      }
      Clip();
      return;
    }
    case 0x000B:  // motion since the last call, in mickeys
      regs.cx = Word(motion_x_);
      regs.dx = Word(motion_y_);
      motion_x_ = motion_y_ = 0;
      return;
    case 0x000C:  // event handler
      mask_ = regs.cx;
      handler_ = FarPtr{regs.es, regs.dx};
      return;
    case 0x000F:  // mickeys per 8 pixels
      // OnIrq divides by the ratios, so zero becomes 1. The leftovers were measured against the
      // old ratio and are dropped.
      ratio_x_ = regs.cx ? regs.cx : 1;
      ratio_y_ = regs.dx ? regs.dx : 1;
      sub_x_ = sub_y_ = 0;
      return;
    case 0x0014: {  // exchange event handlers
      // The old pair is saved first, because CX, ES and DX carry the new values in and the old
      // ones out.
      const uint16_t old_mask = mask_;
      const FarPtr old_handler = handler_;
      mask_ = regs.cx;
      handler_ = FarPtr{regs.es, regs.dx};
      regs.cx = old_mask;
      regs.es = old_handler.seg;
      regs.dx = old_handler.ofs;
      return;
    }
    case 0x0024:  // driver version 6.26, serial mouse on IRQ4
      regs.bx = 0x0626;
      regs.cx = 0x0200 | kMouseIrq;
      return;
    default:
      return;
  }
}

}  // namespace platform
