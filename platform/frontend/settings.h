// The emulated PC's settings, all from UNCHAINED_* environment variables:
//
//   UNCHAINED_FRONTEND           window | headless (default: window when DISPLAY or
//                                WAYLAND_DISPLAY is set, otherwise headless)
//   UNCHAINED_ADAPTER            an adapter profile name (default svga)
//   UNCHAINED_MOUSE              none removes the mouse driver; present (default) keeps it
//   UNCHAINED_SCRIPT             the headless input script (default: none)
//   UNCHAINED_CAPTURE_DIR        where captures go (default: the current directory;
//                                ./unchained sets captures/ at the project root)
//   UNCHAINED_TIME               virtual date and time at start, "YYYY-MM-DD HH:MM:SS"
//                                or "HH:MM:SS"
//   UNCHAINED_HEAP_KB            heap size in KB, 1-640 (default 0: all free memory)
//   UNCHAINED_MICKEYS_PER_PIXEL  host mouse scaling in the window, a number > 0 (default:
//                                the PC's pointer follows the host's one to one)
//   UNCHAINED_IDLE_LIMIT_MS      headless: virtual ms of key polling with no input
//                                left before the run ends
//
// An empty variable counts as unset. Any bad value is an error naming the variable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::frontend {

// A program that keeps polling for keys after the script's last input is given
// one virtual minute before the run ends.
inline constexpr uint64_t kDefaultIdleLimitMs = 60'000;

inline constexpr uint32_t kMaxHeapKb = 640;

struct Settings {
  std::string frontend;  // "window" or "headless"
  bool display = false;  // DISPLAY or WAYLAND_DISPLAY is set
  std::string adapter = "svga";
  bool mouse = true;
  std::string script_path;  // empty: no script
  std::filesystem::path capture_dir = ".";
  std::string time;                    // empty: the fixed default time of day
  uint32_t heap_kb = 0;                // 0: the run time's default
  double mickeys_per_pixel = 1.0;      // when mickeys_per_pixel_set
  bool mickeys_per_pixel_set = false;  // otherwise the window scales to the picture
  uint64_t idle_limit_ms = kDefaultIdleLimitMs;
};

// Looks a variable up; nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Settings from the given variables; nullopt with a message naming the variable on error.
std::optional<Settings> SettingsFromLookup(const EnvironmentLookup& lookup, std::string* error);

// Settings from the process environment.
std::optional<Settings> SettingsFromEnvironment(std::string* error);

// The front end that actually runs: "window" only when there is a display and
// SDL's video starts on it; otherwise headless, and `note` (when given) says why.
std::string EffectiveFrontEnd(const Settings& settings, std::string* note);

}  // namespace platform::frontend
