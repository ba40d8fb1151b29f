#include "platform/runtime/delay.h"

#include "platform/core/machine.h"

namespace platform::runtime {

void Delay(uint16_t ms) {
  Machine& machine = Machine::Current();
  const Nanoseconds target = machine.now() + ms * kNsPerMs;
  while (machine.now() < target) {
    if (machine.scheduler().next_due() <= target) {
      machine.Hlt();
    } else {
      machine.SafePoint(target - machine.now());
    }
  }
}

}  // namespace platform::runtime
