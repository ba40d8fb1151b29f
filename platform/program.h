// Starting a program on the emulated PC: every demo's main() is one call.
// The PC is built from the UNCHAINED_* settings, the unit initialisations run
// in the order the program names them, then the main block, then the exit
// chain; the result is the program's exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace platform {

struct Program {
  std::string name;
  std::vector<void (*)()> unit_initialisations;  // in the program's unit order
  void (*main_block)() = nullptr;
};

// Runs the program under the front end the environment chooses.
int RunProgram(const Program& program);

// Reads the settings and the script as RunProgram does, without starting a PC:
// 0, or kExitBadSettings once the same message as RunProgram's is on standard error.
int CheckSettings(const std::string& program_name);

// Runs a program on a PC that already exists (tests): `start` (a front end's
// first commands), the initialisations, the main block, the exit chain.
// ProgramExit and machine faults become exit codes.
int RunOnPc(Pc& pc, const Program& program, const std::function<void()>& start = {});

}  // namespace platform
