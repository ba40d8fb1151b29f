// keyecho: a small program for the end-to-end tests of the PC. It writes every
// key it reads and, after each key, the mouse driver's position and buttons,
// until Escape.
#include "platform/core/bus.h"
#include "platform/program.h"
#include "platform/runtime/console.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"

namespace rt = platform::runtime;

namespace {

void Main() {
  platform::Registers r;
  r.ax = 0x0000;  // mouse reset
  platform::Intr(0x33, r);
  const bool mouse = r.ax == 0xFFFF;
  rt::WriteLn("keyecho ready, mouse ", mouse ? "present" : "absent");
  while (true) {
    const char key = rt::ReadKey();
    if (key == 27) break;
    rt::Write("key ");
    rt::Write(static_cast<int>(static_cast<unsigned char>(key)));
    if (mouse) {
      r = platform::Registers{};
      r.ax = 0x0003;
      platform::Intr(0x33, r);
      rt::WriteLn(" mouse ", r.cx, " ", r.dx, " ", r.bx);
    } else {
      rt::WriteLn();
    }
  }
  rt::WriteLn("bye");
  rt::Halt(3);
}

}  // namespace

int main() { return platform::RunProgram({"keyecho", {}, Main}); }
