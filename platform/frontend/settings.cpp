#include "platform/frontend/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/frontend/window.h"
#include "platform/time_of_day.h"
#include "platform/vga/profile.h"

namespace platform::frontend {
namespace {

template <typename T>
std::optional<T> ParseUnsigned(std::string_view text) {
  T value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string AdapterNames() {
  std::string names;
  for (const vga::AdapterProfile& p : vga::AdapterProfiles()) {
    if (!names.empty()) names += ", ";
    names += p.name;
  }
  return names;
}

bool IsSet(const EnvironmentLookup& lookup, const char* name) {
  const std::optional<std::string> v = lookup(name);
  return v && !v->empty();
}

}  // namespace

std::optional<Settings> SettingsFromLookup(const EnvironmentLookup& lookup, std::string* error) {
  Settings s;
  auto fail = [&](const char* variable, const std::string& value, const std::string& why) {
    if (error) *error = std::string(variable) + "=" + value + ": " + why;
    return std::nullopt;
  };
  // An empty value counts as unset, so `UNCHAINED_X= program` restores the default.
  auto get = [&](const char* name) -> std::optional<std::string> {
    std::optional<std::string> v = lookup(name);
    if (v && v->empty()) return std::nullopt;
    return v;
  };

  s.display = IsSet(lookup, "DISPLAY") || IsSet(lookup, "WAYLAND_DISPLAY");
  if (const auto v = get("UNCHAINED_FRONTEND")) {
    if (*v != "window" && *v != "headless") {
      return fail("UNCHAINED_FRONTEND", *v, "not a front end (window, headless)");
    }
    s.frontend = *v;
  } else {
    s.frontend = s.display ? "window" : "headless";
  }

  if (const auto v = get("UNCHAINED_ADAPTER")) {
    if (!vga::FindAdapterProfile(*v)) {
      return fail("UNCHAINED_ADAPTER", *v, "unknown adapter (known: " + AdapterNames() + ")");
    }
    s.adapter = *v;
  } else {
    s.adapter = std::string(vga::kDefaultAdapter);
  }

  if (const auto v = get("UNCHAINED_MOUSE")) {
    if (*v == "none") {
      s.mouse = false;
    } else if (*v == "present") {
      s.mouse = true;
    } else {
      return fail("UNCHAINED_MOUSE", *v, "not a mouse setting (none, present)");
    }
  }

  if (const auto v = get("UNCHAINED_SCRIPT")) s.script_path = *v;
  if (const auto v = get("UNCHAINED_CAPTURE_DIR")) s.capture_dir = *v;

  if (const auto v = get("UNCHAINED_TIME")) {
    if (!ParseTimeOfDay(*v, TimeOfDay{})) {
      return fail("UNCHAINED_TIME", *v, "not a date and time (YYYY-MM-DD HH:MM:SS or HH:MM:SS)");
    }
    s.time = *v;
  }

  if (const auto v = get("UNCHAINED_HEAP_KB")) {
    const std::optional<uint32_t> kb = ParseUnsigned<uint32_t>(*v);
    if (!kb || *kb == 0 || *kb > kMaxHeapKb) {
      return fail("UNCHAINED_HEAP_KB", *v,
                  "not a heap size in KB from 1 to " + std::to_string(kMaxHeapKb));
    }
    s.heap_kb = *kb;
  }

  if (const auto v = get("UNCHAINED_MICKEYS_PER_PIXEL")) {
    double ratio = 0;
    const char* end = v->data() + v->size();
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // Older libc++ (emscripten's) has no from_chars for doubles.
    char* stop = nullptr;
    const std::string text(*v);
    ratio = std::strtod(text.c_str(), &stop);
    const bool bad = text.empty() || stop != text.c_str() + text.size() || text.front() == ' ';
    (void)end;
#else
    const auto [ptr, ec] = std::from_chars(v->data(), end, ratio);
    const bool bad = ec != std::errc() || ptr != end;
#endif
    if (bad || !std::isfinite(ratio) || ratio <= 0) {
      return fail("UNCHAINED_MICKEYS_PER_PIXEL", *v, "not a number greater than 0");
    }
    s.mickeys_per_pixel = ratio;
    s.mickeys_per_pixel_set = true;
  }

  if (const auto v = get("UNCHAINED_IDLE_LIMIT_MS")) {
    const std::optional<uint64_t> ms = ParseUnsigned<uint64_t>(*v);
    // The limit is turned into nanoseconds, which must stay inside 64 bits.
    if (!ms || *ms == 0 || *ms > UINT64_MAX / 1'000'000 / 2) {
      return fail("UNCHAINED_IDLE_LIMIT_MS", *v, "not a number of milliseconds greater than 0");
    }
    s.idle_limit_ms = *ms;
  }
  return s;
}

std::optional<Settings> SettingsFromEnvironment(std::string* error) {
  return SettingsFromLookup(
      [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
      },
      error);
}

std::string EffectiveFrontEnd(const Settings& settings, std::string* note) {
  if (settings.frontend == "window") {
    std::string why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (settings.display && WindowAvailable(&why)) {
      if (note) note->clear();
      return "window";
    }
    if (note) *note = "unchained: no window: " + why + "; running headless";
    return "headless";
  }
  if (note) note->clear();
  return settings.frontend;
}

}  // namespace platform::frontend
