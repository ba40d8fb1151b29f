#include "platform/devices/keyboard_controller.h"

#include "platform/core/machine.h"

namespace platform {
namespace {

// Status (port 64h): bit 0 output buffer full, bit 2 self-test passed,
// bit 4 keyboard not inhibited.
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusIdle = 0x14;
constexpr uint8_t kCommandDisable = 0xAD;
constexpr uint8_t kCommandEnable = 0xAE;
constexpr uint8_t kAck = 0xFA;

}  // namespace

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {
  const PortDevice device{
      this,
      [](void* d, uint16_t port) { return static_cast<KeyboardController*>(d)->ReadPort(port); },
      [](void* d, uint16_t port, uint8_t v) {
        static_cast<KeyboardController*>(d)->WritePort(port, v);
      }};
  machine_.ports().Map(kDataPort, kDataPort, device);
  machine_.ports().Map(kStatusPort, kStatusPort, device);
  slot_ = machine_.scheduler().AddSource([this](Nanoseconds) { Deliver(); });
}

uint8_t KeyboardController::ReadPort(uint16_t port) {
  if (port == kStatusPort)
    return static_cast<uint8_t>(kStatusIdle | (output_full_ ? kStatusOutputFull : 0));
  if (output_full_) {
    output_full_ = false;
    if (!queue_.empty()) machine_.scheduler().Arm(slot_, machine_.now() + kKeyByteGapNs);
  }
  return output_;
}

void KeyboardController::WritePort(uint16_t port, uint8_t value) {
  if (port == kStatusPort) {
    if (value == kCommandDisable) enabled_ = false;
    if (value == kCommandEnable) {
      enabled_ = true;
      Deliver();
    }
    return;
  }
  // A command to the keyboard itself (LEDs, typematic rate...): it acknowledges.
  Send(kAck);
}

void KeyboardController::Deliver() {
  if (output_full_ || queue_.empty() || !enabled_) return;
  output_ = queue_.front();
  queue_.pop_front();
  output_full_ = true;
  machine_.pic().Raise(kIrq);
}

void KeyboardController::Send(uint8_t byte) {
  queue_.push_back(byte);
  if (!output_full_ && !machine_.scheduler().armed(slot_)) Deliver();
}

}  // namespace platform
