#include "platform/devices/pic.h"

namespace platform {
namespace {

// Fixed priority: IRQ 0 highest. Returns 8 when no bit is set.
int Highest(uint8_t bits) {
  for (int i = 0; i < 8; ++i) {
    if (bits & (1u << i)) return i;
  }
  return 8;
}

}  // namespace

int Pic::Outranking(uint8_t pending) const {
  const int request = Highest(pending);
  return request < Highest(isr_) ? request : -1;
}

uint8_t Pic::Acknowledge(int irq) {
  const auto bit = static_cast<uint8_t>(1u << irq);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
  watcher_();
  return static_cast<uint8_t>(vector_base_ + irq);
}

void Pic::EndOfInterrupt(int irq) {
  if (irq < 8) isr_ &= static_cast<uint8_t>(~(1u << irq));
}

uint8_t Pic::Read(uint16_t port) const {
  if (port == kDataPort) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic::Write(uint16_t port, uint8_t value) {
  WriteRegister(port, value);
  watcher_();  // a mask, an end of interrupt or a new initialisation
}

void Pic::WriteRegister(uint16_t port, uint8_t value) {
  if (port == kCommandPort) {
    if (value & 0x10) {  // ICW1: start of the initialisation sequence
      init_step_ = InitStep::kIcw2;
      single_ = (value & 0x02) != 0;
      needs_icw4_ = (value & 0x01) != 0;
      imr_ = 0;
      isr_ = 0;
      read_isr_ = false;
      return;
    }
    if ((value & 0x18) == 0x08) {  // OCW3: bits 0-1 choose the register port 20h reads
      if (value & 0x02) read_isr_ = (value & 0x01) != 0;
      return;
    }
    // OCW2: bit 5 end-of-interrupt, bit 6 specific (level in bits 0-2).
    if (value & 0x20) {
      EndOfInterrupt((value & 0x40) ? (value & 7) : Highest(isr_));
    }
    return;
  }
  switch (init_step_) {
    case InitStep::kIcw2:
      vector_base_ = value & 0xF8;
      init_step_ = single_ ? (needs_icw4_ ? InitStep::kIcw4 : InitStep::kNone) : InitStep::kIcw3;
      return;
    case InitStep::kIcw3:
      init_step_ = needs_icw4_ ? InitStep::kIcw4 : InitStep::kNone;
      return;
    case InitStep::kIcw4:
      init_step_ = InitStep::kNone;
      return;
    case InitStep::kNone:
      imr_ = value;  // OCW1
      return;
  }
}

}  // namespace platform
