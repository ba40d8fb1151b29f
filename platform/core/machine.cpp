/*
 * Runs the virtual clock and the interrupts that depend on it. SafePoint enters RunFrom once
 * attention_ shows that an event is due or an interrupt is waiting; RunFrom fires the scheduler's
 * events and delivers what the PIC offers after each. Interrupt finds its target in the vector
 * table and, like CallFar, goes through Invoke, which turns the far address into an index into
 * handlers_. A handler may make bus calls of its own, so the clock can move and further interrupts
 * can nest while it runs.
 */
#include "platform/core/machine.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

constexpr uint8_t kIretOpcode = 0xCF;

std::string Hex(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.seg, p.ofs);
  return text;
}

}  // namespace

Machine::Machine() {
  current_ = this;
  scheduler_.set_watcher(ChangeWatcher{this, &Machine::Reconsider});
  pic_.set_watcher(ChangeWatcher{this, &Machine::Reconsider});
  ports_.Map(
      Pic::kCommandPort, Pic::kDataPort,
      PortDevice{&pic_, [](void* d, uint16_t port) { return static_cast<Pic*>(d)->Read(port); },
                 [](void* d, uint16_t port, uint8_t v) { static_cast<Pic*>(d)->Write(port, v); }});
  // A real BIOS points every vector at an IRET until something claims it.
  default_handler_ = RegisterHandler("unused vector", [](Registers&) {});
  for (int v = 0; v < 256; ++v) SetVector(static_cast<uint8_t>(v), default_handler_);
}

Machine::~Machine() {
  if (current_ == this) current_ = nullptr;
}

void Machine::NoMachine() { throw std::logic_error("no machine is running"); }

void Machine::RunFrom(Nanoseconds target) {
  // Events due before `target` fire at their own times, so a long bus operation
  // still sees every timer edge in order.
  while (scheduler_.next_due() <= target) {
    // Bus calls inside a handler can carry the clock past a due time; the overdue event then fires
    // without turning time back.
    if (scheduler_.next_due() > now_) now_ = scheduler_.next_due();
    scheduler_.FireNext(now_);
    DeliverInterrupts();
  }
  if (target > now_) now_ = target;
  DeliverInterrupts();
}

void Machine::Hlt() {
  const Nanoseconds next = scheduler_.next_due();
  // With nothing scheduled, RunFrom(kNever) would never leave its loop, so a waiting interrupt is
  // taken here and otherwise the halt is a fault.
  if (next == kNever) {
    if (interrupt_flag_ && pic_.Deliverable() >= 0) {
      DeliverInterrupts();
      return;
    }
    throw MachineFault("the CPU halted with no event to wake it");
  }
  if (next > now_ && idle_hook_) idle_hook_(next);
  RunFrom(next > now_ ? next : now_);
}

void Machine::Cli() {
  // The clock is moved directly, not through a safe point, so no interrupt is taken before IF is
  // clear.
  now_ += kFlagChangeNs;
  SetInterruptFlag(false);
}

void Machine::Sti() {
  SetInterruptFlag(true);
  SafePoint(kFlagChangeNs);
}

void Machine::DeliverInterrupts() {
  while (interrupt_flag_) {
    const int irq = pic_.Deliverable();
    if (irq < 0) return;
    const uint8_t vector = pic_.Acknowledge(irq);
    ++interrupts_taken_;
    // Each IRQ gets fresh registers, and what its handler leaves in them is dropped. Interrupt
    // puts IF back on return, so the loop goes on to the next one.
    Registers regs;
    Interrupt(vector, regs);
  }
}

FarPtr Machine::GetVector(uint8_t vector) {
  // Four bytes a vector, offset first: vector 21h has its offset at 84h and its segment at 86h.
  const uint32_t at = vector * 4u;
  auto word = [&](uint32_t a) {
    return static_cast<uint16_t>(memory_.Read(a) | (memory_.Read(a + 1) << 8));
  };
  return FarPtr{word(at + 2), word(at)};
}

void Machine::SetVector(uint8_t vector, FarPtr target) {
  const uint32_t at = vector * 4u;
  memory_.Write(at, static_cast<uint8_t>(target.ofs));
  memory_.Write(at + 1, static_cast<uint8_t>(target.ofs >> 8));
  memory_.Write(at + 2, static_cast<uint8_t>(target.seg));
  memory_.Write(at + 3, static_cast<uint8_t>(target.seg >> 8));
}

FarPtr Machine::RegisterHandler(std::string name, Handler handler) {
  if (handlers_.size() >= kMaxHandlers) throw std::length_error("too many handlers");
  const FarPtr at{kHandlerSegment, static_cast<uint16_t>(kHandlerFirstOffset + handlers_.size())};
  handlers_.push_back(NamedHandler{std::move(name), std::move(handler)});
  const uint8_t iret = kIretOpcode;
  memory_.LoadRom(at.linear(), std::span<const uint8_t>(&iret, 1));
  return at;
}

FarPtr Machine::AddressOf(void (*function)(Registers&), const char* name) {
  const auto known = function_addresses_.find(function);
  if (known != function_addresses_.end()) return known->second;
  const FarPtr at = RegisterHandler(name, function);
  function_addresses_.emplace(function, at);
  return at;
}

bool Machine::IsHandler(FarPtr target) const {
  // Linear addresses are compared, so F100:0003 names the same handler as F000:1003, index 3.
  const uint32_t linear = target.linear();
  const uint32_t first = FarPtr{kHandlerSegment, kHandlerFirstOffset}.linear();
  return linear >= first && linear - first < handlers_.size();
}

void Machine::Invoke(FarPtr target, Registers& regs, bool saved_flag) {
  if (!IsHandler(target) || depth_ >= kMaxHandlerDepth) RefuseCall(target, saved_flag);
  const uint32_t index = target.linear() - FarPtr{kHandlerSegment, kHandlerFirstOffset}.linear();
  // The depth check above keeps this index inside saved_flags_. A handler that throws skips the
  // two steps after it and leaves its entry for UnwindHandlers.
  saved_flags_[depth_++] = saved_flag;
  handlers_[index].handler(regs);
  --depth_;
  SetInterruptFlag(saved_flag);
}

void Machine::RefuseCall(FarPtr target, bool saved_flag) {
  // No entry is in saved_flags_ for this call yet, so UnwindHandlers could not undo the clearing
  // of IF by Interrupt; it goes back before the throw.
  SetInterruptFlag(saved_flag);
  if (!IsHandler(target)) {
    throw MachineFault("far call to " + Hex(target) + ", where there is no code");
  }
  throw MachineFault("handlers nested too deeply");
}

void Machine::UnwindHandlers(int depth) {
  while (depth_ > depth) SetInterruptFlag(saved_flags_[--depth_]);
}

void Machine::Interrupt(uint8_t vector, Registers& regs) {
  SafePoint(kInterruptCallNs);
  const bool saved_if = interrupt_flag_;
  regs.flags = static_cast<uint16_t>(saved_if ? (regs.flags | kInterruptFlag)
                                              : (regs.flags & ~kInterruptFlag));
  SetInterruptFlag(false);
  Invoke(GetVector(vector), regs, saved_if);
  // Set again because the handler may have changed this bit; the caller gets back the IF it had.
  regs.flags = static_cast<uint16_t>(saved_if ? (regs.flags | kInterruptFlag)
                                              : (regs.flags & ~kInterruptFlag));
}

void Machine::CallFar(FarPtr target, Registers& regs) {
  SafePoint(kInterruptCallNs);
  Invoke(target, regs, interrupt_flag_);
}

}  // namespace platform
