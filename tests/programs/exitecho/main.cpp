// exitecho: a small program for the end-to-end tests of the window. It puts an
// exit procedure in the chain that says so on the console, then reads keys
// until Escape (exit code 4).
#include "platform/program.h"
#include "platform/runtime/console.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"

namespace rt = platform::runtime;

namespace {

rt::ExitProcedure g_saved_exit = nullptr;

void SayExit() {
  rt::ExitProc() = g_saved_exit;
  rt::WriteLn("exit procedure ran");
}

void Main() {
  g_saved_exit = rt::ExitProc();
  rt::ExitProc() = SayExit;
  rt::WriteLn("exitecho ready");
  while (rt::ReadKey() != 27) {
  }
  rt::Halt(4);
}

}  // namespace

int main() { return platform::RunProgram({"exitecho", {}, Main}); }
