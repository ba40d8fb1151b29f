// The window front end (SDL2). The frame on display is shown at the 4:3 shape
// of a VGA monitor, scaled sharply to the window; host keys reach the PC as
// the scan codes of a US keyboard; the host pointer, captured, moves the mouse
// in mickeys; virtual time is paced to wall time.
//
// Everything runs on the program's own thread: the frame is presented and the
// host's events are taken at every emulated vertical retrace and while the CPU
// halts (the machine's idle hook, which sleeps until wall time catches up with
// the next virtual event or input arrives).
//
// Keys the window keeps for itself:
//   Alt+Enter  full screen on and off
//   F12        the frame on display as PNG into the capture directory
//   Ctrl+F5    starts recording what the monitor shows as an animated GIF into the
//              capture directory, and stops it (the end of the program does too)
//   Ctrl+F10   releases the captured mouse; a click in the window captures it again
//   Ctrl+F1    the help for these keys over the picture, until any key (which the PC
//              does not get either)
// Closing the window ends the program as a run-time break would: its exit chain
// runs and the run ends with exit code kExitWindowClosed.
//
// Nothing here touches SDL until WindowAvailable or a WindowFrontEnd is used.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/frontend/pc_keys.h"
#include "platform/frontend/settings.h"

namespace platform {
class Pc;
}

namespace platform::frontend {

// Whether SDL's video starts here; on failure `why` (when given) says why.
// SDL stays initialised on success, for the window to come.
bool WindowAvailable(std::string* why);

// The US keyboard key at an SDL scan code (SDL_Scancode's value), or nullopt
// for keys the PC keyboard has not (and for Pause, which has no break code).
std::optional<PcKey> PcKeyFromSdlScancode(int sdl_scancode);

class WindowFrontEnd {
 public:
  WindowFrontEnd(Pc& pc, std::string program_name, const Settings& settings);
  ~WindowFrontEnd();
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Opens the window and attaches to the PC (retrace listener, idle hook, key
  // waits). False with a reason when the window cannot be made.
  bool Open(std::string* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::frontend
