// The 8042 keyboard controller: data port 60h, status and command port 64h,
// and IRQ1 for each byte the keyboard sends, one byte at a time at the
// keyboard's pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/core/costs.h"

namespace platform {

class Machine;

// Gap between two bytes from the keyboard, about one serial frame.
inline constexpr Nanoseconds kKeyByteGapNs = 1'000'000;

class KeyboardController {
 public:
  static constexpr uint16_t kDataPort = 0x60;
  static constexpr uint16_t kStatusPort = 0x64;
  static constexpr int kIrq = 1;

  explicit KeyboardController(Machine& machine);
  KeyboardController(const KeyboardController&) = delete;
  KeyboardController& operator=(const KeyboardController&) = delete;

  // Bytes from the keyboard (scan codes, acknowledgements), queued behind any
  // not yet delivered.
  void Send(uint8_t byte);
  void Send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Send(b);
  }
  // Bytes sent but not yet read from port 60h.
  size_t bytes_in_flight() const { return queue_.size() + (output_full_ ? 1 : 0); }

 private:
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);
  void Deliver();

  Machine& machine_;
  int slot_ = -1;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool output_full_ = false;
  bool enabled_ = true;
};

}  // namespace platform
