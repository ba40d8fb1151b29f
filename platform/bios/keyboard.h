// The BIOS's side of the keyboard: the int 9 handler that turns the scan codes
// the keyboard controller delivers on IRQ1 into key words in the 16-word buffer
// at 0040:001Eh, and int 16h, which programs read keys with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/bios/key_codes.h"
#include "platform/core/registers.h"
#include "platform/devices/keyboard_controller.h"

namespace platform {

class Machine;

namespace bios {

enum class KeyWait { kBlocking, kPoll };

class Keyboard {
 public:
  Keyboard(Machine& machine, KeyboardController& controller);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // One whole key stroke: shift, Ctrl or Alt as the character needs, the make
  // code (E0h first for the grey keys) and the break codes, sent through the
  // controller at the keyboard's pace.
  void Type(KeyCode key);
  // Raw bytes from the keyboard, for codes no KeyCode names.
  void SendScanCodes(std::initializer_list<uint8_t> bytes) { controller_.Send(bytes); }

  // Called by int 16h 00h/10h each time they find the buffer empty (before they
  // halt), and by 01h/11h when no key is waiting. The listener may type keys.
  void set_wait_listener(std::function<void(KeyWait)> listener) {
    wait_listener_ = std::move(listener);
  }

  bool buffer_empty() const;
  // Bytes typed but not yet read from port 60h.
  size_t bytes_in_flight() const { return controller_.bytes_in_flight(); }

 private:
  void OnIrq1();  // the BIOS int 9 handler
  void OnInt16(Registers& regs);
  bool Store(uint16_t word);
  bool TakeOrPeek(bool take, bool extended, uint16_t& word);

  uint8_t Flags() const;
  Machine& machine_;
  KeyboardController& controller_;
  int skip_ = 0;  // bytes of a Pause sequence still to come
  std::function<void(KeyWait)> wait_listener_;
};

}  // namespace bios
}  // namespace platform
