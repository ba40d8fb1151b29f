#include "platform/runtime/key_input.h"

#include "platform/core/bus.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {

char ReadKey() {
  int& pending = Runtime::Current().pending_scan_code();
  if (pending >= 0) {
    const char scan = static_cast<char>(pending);
    pending = -1;
    return scan;
  }
  Registers regs;
  regs.set_ah(0x00);  // wait for a key: AH scan code, AL character
  Intr(0x16, regs);
  if (regs.al() == 0) pending = regs.ah();
  return static_cast<char>(regs.al());
}

bool KeyPressed() {
  if (Runtime::Current().pending_scan_code() >= 0) return true;
  Registers regs;
  regs.set_ah(0x01);    // key status: ZF clear when a key waits
  regs.set_zero(true);  // where no BIOS answers, no key waits
  Intr(0x16, regs);
  return !regs.zero();
}

}  // namespace platform::runtime
