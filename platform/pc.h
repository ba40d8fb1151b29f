// The whole emulated PC: the machine core and every device, built from the
// settings. Exactly one exists while a program runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/bios/keyboard.h"
#include "platform/bios/timer_tick.h"
#include "platform/bios/video_bios.h"
#include "platform/core/machine.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/pit.h"
#include "platform/dos/dos.h"
#include "platform/dos/mouse_driver.h"
#include "platform/runtime/runtime.h"
#include "platform/time_of_day.h"
#include "platform/vga/profile.h"
#include "platform/vga/vga.h"

namespace platform {

struct PcConfig {
  vga::AdapterProfile adapter = *vga::FindAdapterProfile(vga::kDefaultAdapter);
  bool mouse = true;
  TimeOfDay boot;
  std::filesystem::path current_directory = ".";
  runtime::RuntimeSettings runtime;
};

class Pc {
 public:
  explicit Pc(const PcConfig& config);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Machine& machine() { return machine_; }
  vga::Vga& vga() { return vga_; }
  bios::VideoBios& video_bios() { return video_bios_; }
  bios::Keyboard& keyboard() { return keyboard_; }
  MouseDriver* mouse() { return mouse_ ? &*mouse_ : nullptr; }
  Pit& pit() { return pit_; }
  runtime::Runtime& runtime() { return runtime_; }

 private:
  // Order matters: every device attaches to the machine core, the BIOS to the adapter.
  Machine machine_;
  vga::Vga vga_;
  Pit pit_;
  bios::TimerTick timer_tick_;
  KeyboardController keyboard_controller_;
  bios::Keyboard keyboard_;
  std::optional<MouseDriver> mouse_;
  Dos dos_;
  bios::VideoBios video_bios_;
  runtime::Runtime runtime_;
};

}  // namespace platform
