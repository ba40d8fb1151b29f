#include "platform/program.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/bios/bios_data.h"
#include "platform/bios/cp437.h"
#include "platform/bios/font.h"
#include "platform/bios/key_codes.h"
#include "platform/exit_codes.h"
#include "platform/frontend/headless.h"
#ifndef __EMSCRIPTEN__
#include "platform/frontend/png.h"
#include "platform/frontend/screen_recorder.h"
#endif
#include "platform/frontend/script.h"
#include "platform/frontend/settings.h"
#include "platform/frontend/text_screen.h"
#ifdef __EMSCRIPTEN__
#include "platform/frontend/web.h"
#else
#include "platform/frontend/window.h"
#endif
#include "platform/runtime/exit_chain.h"
#include "platform/vga/scanout.h"

namespace platform {
namespace {

std::optional<PcConfig> ConfigFrom(const frontend::Settings& settings, bool window,
                                   std::string* error) {
  PcConfig config;
  auto profile = vga::FindAdapterProfile(settings.adapter);
  if (!profile) {
    *error = "unknown adapter " + settings.adapter;
    return std::nullopt;
  }
  config.adapter = *profile;
  config.mouse = settings.mouse;
  try {
    config.boot = TimeOfDayFromEnvironment(!window);
  } catch (const std::invalid_argument& e) {
    *error = e.what();
    return std::nullopt;
  }
  config.current_directory = std::filesystem::current_path();
  config.runtime = runtime::RuntimeSettingsFromEnvironment();
  // The video BIOS's fonts come from the host's console fonts (UNCHAINED_FONT_DIR);
  // without them no PC can start, so say so before there is one.
  try {
    bios::RomFonts();
  } catch (const std::runtime_error& e) {
    *error = e.what();
    return std::nullopt;
  }
  return config;
}

// The text page on display as UTF-8 lines, from the BIOS's idea of its size.
std::string TextScreen(Pc& pc) {
  AddressSpace& memory = pc.machine().memory();
  auto word = [&](uint32_t a) {
    return static_cast<uint32_t>(memory.Peek(a) | memory.Peek(a + 1) << 8);
  };
  const uint32_t columns = word(0x400 + bios::kBdaColumns);
  const uint32_t rows = memory.Peek(0x400 + bios::kBdaRowsMinus1) + 1u;
  const uint32_t start = word(0x400 + bios::kBdaPageStart);
  std::vector<uint8_t> cells(columns * rows);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    cells[i] = pc.vga().PeekPlane(0, start + 2 * i);
  }
  return frontend::TextScreenToUtf8(cells, static_cast<int>(columns), static_cast<int>(rows), 1,
                                    bios::Cp437ToUnicode);
}

frontend::HeadlessDevices DevicesOf(Pc& pc) {
  frontend::HeadlessDevices d;
  d.type_key = [&pc](std::string_view name) {
    if (auto key = bios::KeyFromName(name)) pc.keyboard().Type(*key);
  };
  d.move_mouse = [&pc](int dx, int dy) {
    if (pc.mouse()) pc.mouse()->Move(dx, dy);
  };
  d.mouse_button = [&pc](int button, bool down) {
    if (!pc.mouse()) return;
    if (down) {
      pc.mouse()->Press(button);
    } else {
      pc.mouse()->Release(button);
    }
  };
  d.text_screen_utf8 = [&pc] { return TextScreen(pc); };
  return d;
}

#ifndef __EMSCRIPTEN__  // the page keeps its captures itself and makes no recordings
// A native run's captures are PNG files, and its recordings follow the monitor.
void AddFileDevices(frontend::HeadlessDevices& d, Pc& pc, frontend::ScreenRecorder& recorder) {
  d.capture_png = [&pc, &recorder](const std::string& path, std::string* error) {
    vga::Frame frame;
    vga::RenderFrame(pc.vga().state(), pc.vga().retraces(), frame);
    recorder.OnCapture(frame);
    return WritePng(path, frame, error);
  };
  d.record_start = [&recorder](const std::string& path, std::string* error) {
    return recorder.Start(path, error);
  };
  d.record_stop = [&recorder](std::string* summary, std::string* error) {
    frontend::RecordingSummary done;
    if (!recorder.Stop(&done, error)) return false;
    *summary = done.ToString();
    return true;
  };
}
#endif

// What a run starts from, all from the environment.
struct Start {
  frontend::Settings settings;
  bool window = false;
  PcConfig config;
  frontend::Script script;
};

// A bad setting or script is reported on standard error as "NAME: why" and
// gives nullopt. Only a real run asks whether a window would open.
std::optional<Start> StartFromEnvironment(const std::string& name, bool real_run) {
  std::string error;
  auto settings = frontend::SettingsFromEnvironment(&error);
  if (!settings) {
    std::cerr << name << ": " << error << "\n";
    return std::nullopt;
  }
  bool window = false;
  if (real_run) {
    std::string note;
    window = frontend::EffectiveFrontEnd(*settings, &note) == "window";
    if (!note.empty()) std::cerr << note << "\n";
  }
  auto config = ConfigFrom(*settings, window, &error);
  if (!config) {
    std::cerr << name << ": " << error << "\n";
    return std::nullopt;
  }
  auto is_key = [](std::string_view key) { return bios::KeyFromName(key).has_value(); };
  auto script = frontend::ScriptFromSettings(*settings, is_key, std::cerr);
  if (!script) return std::nullopt;
  return Start{std::move(*settings), window, std::move(*config), std::move(*script)};
}

}  // namespace

int RunOnPc(Pc& pc, const Program& program, const std::function<void()>& start) {
  Machine& machine = pc.machine();
  const int depth = machine.handler_depth();
  try {
    if (start) start();
    for (auto init : program.unit_initialisations) init();
    if (program.main_block) program.main_block();
    runtime::Halt(0);
  } catch (const ProgramExit& exit) {
    machine.UnwindHandlers(depth);
    // Ended from outside the program (the front end, DOS 4Ch): the exit chain
    // still hands the timer and the mouse back. After Halt it is empty already.
    try {
      runtime::RunExitChain();
    } catch (const ProgramExit&) {
    } catch (const MachineFault&) {
    }
    machine.UnwindHandlers(depth);
    std::fflush(stdout);
    return exit.code;
  } catch (const MachineFault& fault) {
    machine.UnwindHandlers(depth);
    std::fflush(stdout);
    std::cerr << program.name << ": machine fault: " << fault.what() << "\n";
    return kExitMachineFault;
  }
  return 0;
}

int CheckSettings(const std::string& program_name) {
  return StartFromEnvironment(program_name, false) ? 0 : kExitBadSettings;
}

#ifdef __EMSCRIPTEN__
// On a web page the settings come from the URL; without a script the page is
// like the window (the host's clock), with one like a headless run.
int RunProgram(const Program& program) {
  bool unpaced = false;
  std::string error;
  if (!frontend::TakePageParameters(&unpaced, &error)) {
    std::cerr << program.name << ": " << error << "\n";
    frontend::PageEnded(kExitBadSettings);
    return kExitBadSettings;
  }
  auto start = StartFromEnvironment(program.name, false);
  if (!start) {
    frontend::PageEnded(kExitBadSettings);
    return kExitBadSettings;
  }
  const frontend::Settings& settings = start->settings;
  const bool scripted = !settings.script_path.empty();
  if (!scripted) start->config.boot = TimeOfDayFromEnvironment(false);
  Pc pc(start->config);
  frontend::PageFrontEnd page(pc, settings, !unpaced);
  frontend::HeadlessDevices devices = DevicesOf(pc);
  devices.capture_png = [&page](const std::string& path, std::string* why) {
    return page.Capture(path, why);
  };
  devices.record_start = [](const std::string&, std::string* why) {
    *why = "a web page makes no recordings";
    return false;
  };
  devices.record_stop = [](std::string*, std::string* why) {
    *why = "a web page makes no recordings";
    return false;
  };
  frontend::HeadlessFrontEnd headless(pc.machine(), std::move(start->script), std::move(devices),
                                      settings.capture_dir, settings.idle_limit_ms);
  page.Open(scripted ? &headless : nullptr);
  const int code = RunOnPc(pc, program, [&headless, scripted] {
    if (scripted) headless.Start();
  });
  page.Ended(code);
  return code;
}
#else
int RunProgram(const Program& program) {
  auto start = StartFromEnvironment(program.name, true);
  if (!start) return kExitBadSettings;
  const frontend::Settings& settings = start->settings;
  const bool window = start->window;
  std::string error;
  Pc pc(start->config);
  if (window) {
    frontend::WindowFrontEnd front_end(pc, program.name, settings);
    if (front_end.Open(&error)) return RunOnPc(pc, program);
    std::cerr << "unchained: no window: " << error << "; running headless\n";
  }
  // A recording still running when the program ends is written as it goes out of scope.
  frontend::ScreenRecorder recorder(pc);
  pc.vga().set_retrace_listener([&recorder] { recorder.OnRetrace(); });
  frontend::HeadlessDevices devices = DevicesOf(pc);
  AddFileDevices(devices, pc, recorder);
  frontend::HeadlessFrontEnd headless(pc.machine(), std::move(start->script), std::move(devices),
                                      settings.capture_dir, settings.idle_limit_ms);
  pc.keyboard().set_wait_listener(
      [&headless](bios::KeyWait wait) { headless.OnKeyWait(wait == bios::KeyWait::kBlocking); });
  return RunOnPc(pc, program, [&headless] { headless.Start(); });
}

#endif

}  // namespace platform
