// How a program running on the emulated PC ends from any depth: DOS function
// 4Ch, the run time's Halt and RunError, and the front ends throw this; the
// program runner catches it and returns the code.
#pragma once

namespace platform {

struct ProgramExit {
  int code = 0;
};

// Exit codes of the emulated PC itself, beside the program's own 0-255.
inline constexpr int kExitScriptExhausted = 125;  // waited for input the script never gives
inline constexpr int kExitMachineFault = 126;     // the program did what no real PC survives

}  // namespace platform
