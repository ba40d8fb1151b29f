// Program end. Units hook the end of the program by saving the current exit
// procedure and putting their own in its place; when the program ends, by
// Halt, by a run-time error or by leaving its main block, the chain runs: the
// procedure in place is taken out and called, and so on while each one puts
// back the procedure it replaced. Every procedure runs at most once.
#pragma once

#include <functional>

namespace platform::runtime {

using ExitProcedure = void (*)();

inline constexpr int kHeapOverflowError = 203;
inline constexpr int kInvalidPointerError = 204;

// The variable a unit saves and replaces; nullptr ends the chain.
ExitProcedure& ExitProc();
// The code the program will end with; exit procedures may read and change it.
int& ExitCode();

// Runs the exit chain, then ends the program (DOS function 4Ch, then
// ProgramExit) with ExitCode as the procedures leave it.
[[noreturn]] void Halt(int code);
// The same after a fatal error; "Runtime error N" goes to the console once the
// exit chain has run (its procedures may have put the text screen back).
[[noreturn]] void RunError(int code);
void RunExitChain();

// Runs a program's main block and its end: returns the exit code, whether the
// block returns (code 0) or ends the program from any depth.
int RunMainBlock(const std::function<void()>& main_block);

}  // namespace platform::runtime
