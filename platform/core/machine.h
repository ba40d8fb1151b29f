// The machine core: virtual clock, interrupt flag, safe points, the PIC, timed
// events, the address space, the port bus and the interrupt vector table with
// its C++ handlers. Devices attach to it; they are owned by the Pc (platform/pc.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/address_space.h"
#include "platform/core/costs.h"
#include "platform/core/far_ptr.h"
#include "platform/core/port_bus.h"
#include "platform/core/registers.h"
#include "platform/core/scheduler.h"
#include "platform/devices/pic.h"

namespace platform {

// The emulated program did something no real PC survives (a far call to an
// address that holds no code, a halt nothing can wake). Ends the run.
class MachineFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Interrupt and far-call targets are C++ functions given far addresses in a
// synthetic code segment of the system ROM.
using Handler = std::function<void(Registers&)>;
inline constexpr uint16_t kHandlerSegment = 0xF000;
inline constexpr uint16_t kHandlerFirstOffset = 0x1000;
inline constexpr uint16_t kMaxHandlers = 0x1000;
inline constexpr int kMaxHandlerDepth = 64;

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine that the bus API (bus.h) acts on.
  static Machine& Current() {
    if (!current_) NoMachine();
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  // Clock.
  Nanoseconds now() const { return now_; }
  // A safe point: time moves on by `cost`; events that fall due meanwhile fire
  // at their own times and pending interrupts are taken while IF is set.
  void SafePoint(Nanoseconds cost) {
    const Nanoseconds target = now_ + cost;
    // Most safe points have no event due and no interrupt waiting: the clock just moves.
    if (target < attention_) {
      now_ = target;
      return;
    }
    RunFrom(target);
  }
  // How many safe points of `cost` each, one after another from now, would only
  // move the clock: all of them end before `until` and before anything needs
  // attention. TakeQuietSteps then takes them at once; the next safe point is
  // the first that may see a change.
  uint64_t QuietSteps(Nanoseconds cost, Nanoseconds until = kNever) const {
    const Nanoseconds bound = until < attention_ ? until : attention_;
    return bound > now_ ? (bound - now_ - 1) / cost : 0;
  }
  void TakeQuietSteps(uint64_t steps, Nanoseconds cost) { now_ += steps * cost; }
  // HLT: the clock jumps to the next due event, which is then delivered.
  void Hlt();
  // The front end may pace virtual time against wall time when the CPU idles.
  void set_idle_hook(std::function<void(Nanoseconds until)> hook) { idle_hook_ = std::move(hook); }

  // Interrupt flag.
  bool interrupts_enabled() const { return interrupt_flag_; }
  // Takes pending interrupts now (after an instruction that may have unmasked one).
  void TakeInterrupts() {
    if (attention_ == 0) DeliverInterrupts();
  }
  void Cli();
  void Sti();

  // Vector table at 0000:0000 in RAM.
  FarPtr GetVector(uint8_t vector);
  void SetVector(uint8_t vector, FarPtr target);
  // Gives a handler a far address; `name` appears in fault messages.
  FarPtr RegisterHandler(std::string name, Handler handler);
  bool IsHandler(FarPtr target) const;
  // The far address of a plain function handler, given once per machine: a
  // program may install the same routine many times without using up slots.
  FarPtr AddressOf(void (*function)(Registers&), const char* name);
  // INT n: flags pushed, IF cleared, the vector's handler run, flags restored
  // except for those the handler returns (carry, zero...).
  void Interrupt(uint8_t vector, Registers& regs);
  // PUSHF + CALL FAR: the target runs with IF as it is and returns with IRET.
  void CallFar(FarPtr target, Registers& regs);

  Scheduler& scheduler() { return scheduler_; }
  Pic& pic() { return pic_; }
  AddressSpace& memory() { return memory_; }
  PortBus& ports() { return ports_; }

  // How deeply handlers are nested now. Handlers keep no destructors on the
  // stack (on the web every call under one costs a trip through JavaScript), so
  // whoever catches an exception that left handlers midway calls
  // UnwindHandlers with the depth it had: each handler the exception left puts
  // back the interrupt flag its interrupt or far call took, innermost first.
  int handler_depth() const { return depth_; }
  void UnwindHandlers(int depth);

  // Counts, for tests that check what a program did rather than how long it took.
  uint64_t interrupts_taken() const { return interrupts_taken_; }

 private:
  [[noreturn]] static void NoMachine();
  static inline Machine* current_ = nullptr;  // every bus.h call goes through it
  void DeliverInterrupts();
  bool InterruptWaiting() const { return interrupt_flag_ && pic_.Deliverable() >= 0; }
  // Safe points look at one value: 0 while an interrupt is waiting, else the
  // time the next event falls due. Every change to IF, the PIC or the events
  // brings it up to date.
  void Reconsider() { attention_ = InterruptWaiting() ? 0 : scheduler_.next_due(); }
  static void Reconsider(void* machine) { static_cast<Machine*>(machine)->Reconsider(); }
  void SetInterruptFlag(bool enabled) {
    interrupt_flag_ = enabled;
    Reconsider();
  }
  // Runs the handler at `target`; IF goes back to `saved_flag` when it returns
  // (or is unwound), as the interrupt or far call that got there took it.
  void Invoke(FarPtr target, Registers& regs, bool saved_flag);
  [[noreturn]] void RefuseCall(FarPtr target, bool saved_flag);
  void RunFrom(Nanoseconds target);

  Nanoseconds now_ = 0;
  Nanoseconds attention_ = kNever;
  bool interrupt_flag_ = true;
  Scheduler scheduler_;
  Pic pic_;
  AddressSpace memory_;
  PortBus ports_;
  struct NamedHandler {
    std::string name;
    Handler handler;
  };
  std::deque<NamedHandler> handlers_;  // deque: entries stay put as more register
  FarPtr default_handler_;
  std::map<void (*)(Registers&), FarPtr> function_addresses_;
  std::function<void(Nanoseconds)> idle_hook_;
  uint64_t interrupts_taken_ = 0;
  int depth_ = 0;  // nesting of handlers, to catch runaway recursion
  std::array<bool, kMaxHandlerDepth> saved_flags_{};  // one for each handler running
};

}  // namespace platform
