// The 8259A programmable interrupt controller of the PC (master only, IRQ 0-7),
// at ports 20h (commands, ICW1, OCW2/OCW3) and 21h (mask register, ICW2-4).
#pragma once

#include <cstdint>

#include "platform/core/change_watcher.h"

namespace platform {

class Pic {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kDataPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;

  // An edge on an IRQ line: the request stays pending until acknowledged.
  void Raise(int irq) {
    irr_ |= static_cast<uint8_t>(1u << irq);
    watcher_();
  }

  // The IRQ the CPU would be given now, or -1: the highest-priority request that
  // is not masked and outranks every IRQ still in service.
  int Deliverable() const {
    const auto pending = static_cast<uint8_t>(irr_ & ~imr_);
    return pending == 0 ? -1 : Outranking(pending);  // nothing pending: the common case
  }
  // The CPU takes the interrupt: request to in-service; returns the vector number.
  uint8_t Acknowledge(int irq);

  uint8_t Read(uint16_t port) const;
  void Write(uint16_t port, uint8_t value);

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  uint8_t vector_base() const { return vector_base_; }

  // Told whenever Deliverable() may have changed.
  void set_watcher(const ChangeWatcher& watcher) { watcher_ = watcher; }

 private:
  enum class InitStep { kNone, kIcw2, kIcw3, kIcw4 };
  int Outranking(uint8_t pending) const;
  void WriteRegister(uint16_t port, uint8_t value);
  void EndOfInterrupt(int irq);

  uint8_t irr_ = 0;  // requests waiting
  uint8_t isr_ = 0;  // requests in service until an end-of-interrupt
  uint8_t imr_ = 0;  // masked lines
  uint8_t vector_base_ = 0x08;
  bool read_isr_ = false;  // OCW3: port 20h reads ISR instead of IRR
  InitStep init_step_ = InitStep::kNone;
  bool single_ = false, needs_icw4_ = false;
  ChangeWatcher watcher_;
};

}  // namespace platform
