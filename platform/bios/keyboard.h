// The keyboard: the 8042 controller's data port 60h and status port 64h with
// IRQ1, the BIOS int 9 handler that turns scan codes into key words in the
// 16-word buffer at 0040:001Eh, and int 16h, which programs read keys with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/bios/keys.h"
#include "platform/costs.h"
#include "platform/far_ptr.h"
#include "platform/registers.h"

namespace platform {

class Machine;

namespace bios {

// BIOS data area fields of the keyboard (linear addresses).
inline constexpr uint32_t kShiftFlagsAddress = 0x417;   // 0040:0017h, the k* bits of keys.h
inline constexpr uint32_t kShiftFlags2Address = 0x418;  // 0040:0018h, keys held down
inline constexpr uint32_t kBufferHeadAddress = 0x41A;   // 0040:001Ah, offset of the next key
inline constexpr uint32_t kBufferTailAddress = 0x41C;   // 0040:001Ch, offset of the next free slot
inline constexpr uint32_t kBufferStartAddress = 0x480;  // 0040:0080h, offset of the buffer
inline constexpr uint32_t kBufferEndAddress = 0x482;    // 0040:0082h, offset just past it
inline constexpr uint32_t kKeyboardStatusAddress = 0x496;  // 0040:0096h, E0h seen, 101 keys
inline constexpr uint16_t kBufferFirst = 0x001E;
inline constexpr uint16_t kBufferLast = 0x003E;  // one past the 16th word

// Gap between two bytes from the keyboard, about one serial frame.
inline constexpr Nanoseconds kKeyByteGapNs = 1'000'000;

enum class KeyWait { kBlocking, kPoll };

class Keyboard {
 public:
  static constexpr uint16_t kDataPort = 0x60;
  static constexpr uint16_t kStatusPort = 0x64;

  explicit Keyboard(Machine& machine);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // One whole key stroke: shift, Ctrl or Alt as the character needs, the make
  // code (E0h first for the grey keys) and the break codes, each byte through
  // port 60h and IRQ1 at the keyboard's pace.
  void Type(KeyCode key);
  // Raw bytes from the keyboard, for codes no KeyCode names.
  void SendScanCodes(std::initializer_list<uint8_t> bytes);

  // Called by int 16h 00h/10h each time they find the buffer empty (before they
  // halt), and by 01h/11h when no key is waiting. The listener may type keys.
  void set_wait_listener(std::function<void(KeyWait)> listener) {
    wait_listener_ = std::move(listener);
  }

  bool buffer_empty() const;
  // Bytes typed but not yet read from port 60h.
  size_t bytes_in_flight() const { return queue_.size() + (output_full_ ? 1 : 0); }

 private:
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);
  void Deliver();
  void Queue(uint8_t byte);

  void OnIrq1();  // the BIOS int 9 handler
  void OnInt16(Registers& regs);
  bool Store(uint16_t word);
  bool TakeOrPeek(bool take, bool extended, uint16_t& word);

  uint8_t Flags() const;
  uint16_t Word(uint32_t at) const;
  void SetWord(uint32_t at, uint16_t v);

  Machine& machine_;
  int slot_ = -1;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool output_full_ = false;
  bool enabled_ = true;
  int skip_ = 0;  // bytes of a Pause sequence still to come
  std::function<void(KeyWait)> wait_listener_;
};

}  // namespace bios
}  // namespace platform
