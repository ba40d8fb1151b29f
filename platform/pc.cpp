#include "platform/pc.h"

namespace platform {

Pc::Pc(const PcConfig& config)
    : vga_(machine_, config.adapter),
      pit_(machine_),
      timer_tick_(machine_, config.boot),
      keyboard_controller_(machine_),
      keyboard_(machine_, keyboard_controller_),
      dos_(machine_, config.boot, config.current_directory),
      video_bios_(machine_, vga_),
      runtime_(machine_, config.runtime) {
  if (config.mouse) mouse_.emplace(machine_);
}

}  // namespace platform
