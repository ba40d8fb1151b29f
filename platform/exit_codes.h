// How a program on the emulated PC ends, and every exit code the PC itself
// gives beside the program's own 0-255.
#pragma once

namespace platform {

// DOS function 4Ch, the run time's Halt and RunError, and the front ends throw
// this to end a program from any depth; the program runner returns the code.
struct ProgramExit {
  int code = 0;
};

// The settings or the script were refused before the program started.
inline constexpr int kExitBadSettings = 2;
// A headless capture could not be written.
inline constexpr int kExitCaptureFailed = 124;
// The program waited for input the script never gives.
inline constexpr int kExitScriptExhausted = 125;
// The program did what no real PC survives.
inline constexpr int kExitMachineFault = 126;
// The window was closed: the program ended as a break would end it.
inline constexpr int kExitWindowClosed = 255;

}  // namespace platform
