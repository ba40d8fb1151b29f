// A Microsoft-compatible mouse driver (int 33h) for a two-button serial mouse
// on COM1. Motion and buttons from the front end arrive as the mouse's
// hardware interrupt (IRQ4, vector 0Ch) through the PIC, so they are taken
// only while IF is set and the PIC lets them in; the handler updates the
// driver's state and far-calls the program's event handler. The driver's own
// cursor is counted (show/hide) but never drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/core/far_ptr.h"
#include "platform/core/registers.h"

namespace platform {

class Machine;

// Event mask and condition bits passed to the program's handler in AX.
inline constexpr uint16_t kMouseMoved = 0x01;
inline constexpr uint16_t kMouseLeftPressed = 0x02;
inline constexpr uint16_t kMouseLeftReleased = 0x04;
inline constexpr uint16_t kMouseRightPressed = 0x08;
inline constexpr uint16_t kMouseRightReleased = 0x10;
inline constexpr uint16_t kMouseMiddlePressed = 0x20;
inline constexpr uint16_t kMouseMiddleReleased = 0x40;

inline constexpr int kMouseIrq = 4;
inline constexpr uint8_t kMouseVector = 0x0C;
inline constexpr uint8_t kMouseServiceVector = 0x33;

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine);
  MouseDriver(const MouseDriver&) = delete;
  MouseDriver& operator=(const MouseDriver&) = delete;

  // From the front ends: relative motion in mickeys, and buttons 0 left,
  // 1 right, 2 middle. Each becomes one hardware interrupt.
  void Move(int dx_mickeys, int dy_mickeys);
  void Press(int button);
  void Release(int button);

  // State as the driver holds it, for tests.
  int x() const { return x_; }
  int y() const { return y_; }
  uint16_t buttons() const { return buttons_; }
  int cursor_level() const { return cursor_level_; }  // 0 shown, below 0 hidden
  size_t events_waiting() const { return events_.size(); }

  // What the window needs to move the pointer one to one with the host's: the
  // coordinates the whole screen spans in the current video mode, and the
  // mickeys per 8 of them that the program set (function 0Fh).
  int screen_span_x() const { return 640; }
  int screen_span_y() const;
  int ratio_x() const { return ratio_x_; }
  int ratio_y() const { return ratio_y_; }

 private:
  struct Event {
    int dx = 0, dy = 0;
    int button = -1;  // -1 for motion
    bool press = false;
  };
  struct ButtonCounts {
    uint16_t presses = 0, releases = 0;
    uint16_t press_x = 0, press_y = 0, release_x = 0, release_y = 0;
  };

  void Post(const Event& e);
  void OnIrq();
  void OnInt33(Registers& regs);
  void Reset();
  void SetRangesForMode();
  void Clip();

  Machine& machine_;
  std::deque<Event> events_;
  int x_ = 0, y_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  uint16_t buttons_ = 0;
  int cursor_level_ = -1;
  uint16_t mask_ = 0;
  FarPtr handler_;
  int ratio_x_ = 8, ratio_y_ = 16;          // mickeys per 8 pixels
  int sub_x_ = 0, sub_y_ = 0;               // motion not yet a whole pixel, in mickeys * 8
  uint16_t mickeys_x_ = 0, mickeys_y_ = 0;  // running counts passed in SI and DI
  int16_t motion_x_ = 0, motion_y_ = 0;     // since the last 000Bh call
  std::array<ButtonCounts, 3> counts_{};
};

}  // namespace platform
