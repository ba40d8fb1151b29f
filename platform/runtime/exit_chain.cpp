#include "platform/runtime/exit_chain.h"

#include "platform/core/bus.h"
#include "platform/exit_codes.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

[[noreturn]] void EndProgram(int code) {
  // As a DOS program ends; if no DOS answers, the run time ends it itself.
  Registers regs;
  regs.ax = static_cast<uint16_t>(0x4C00 | (code & 0xFF));
  Intr(0x21, regs);
  throw ProgramExit{code};
}

}  // namespace

ExitProcedure& ExitProc() { return Runtime::Current().exit_proc(); }
int& ExitCode() { return Runtime::Current().exit_code(); }

void RunExitChain() {
  ExitProcedure& proc = ExitProc();
  while (proc != nullptr) {
    const ExitProcedure next = proc;
    proc = nullptr;  // taken out first: a procedure that does not put one back ends the chain
    next();
  }
}

void Halt(int code) {
  ExitCode() = code;
  RunExitChain();
  EndProgram(ExitCode());
}

void RunError(int code) {
  ExitCode() = code;
  RunExitChain();
  WriteLn("Runtime error ", code);
  EndProgram(ExitCode());
}

int RunMainBlock(const std::function<void()>& main_block) {
  Machine& machine = Machine::Current();
  const int depth = machine.handler_depth();
  try {
    main_block();
    Halt(0);
  } catch (const ProgramExit& exit) {
    machine.UnwindHandlers(depth);
    return exit.code;
  }
}

}  // namespace platform::runtime
