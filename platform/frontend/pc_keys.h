// Host keys to the keys of the PC keyboard, one table for every front end: the
// window names a key by its USB HID usage (SDL's scan code), the web page by
// KeyboardEvent.code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::frontend {

// A key of the PC keyboard: its set 1 make code and whether E0h comes first.
struct PcKey {
  uint8_t make = 0;
  bool e0 = false;
  bool operator==(const PcKey&) const = default;
};

// Usages past the keyboard page's modifiers (E7h) name no key.
inline constexpr int kUsageCount = 0xE8;

// Pause sends this on its press and nothing on its release.
inline constexpr uint8_t kPauseMake[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

// The key at a USB HID keyboard usage, or nullopt for keys the PC keyboard has
// not (and for Pause, which has no break code).
std::optional<PcKey> PcKeyFromUsage(int usage);

// The key a KeyboardEvent.code names ("KeyA", "ArrowUp", ...), or nullopt as above.
std::optional<PcKey> PcKeyFromCode(std::string_view code);

}  // namespace platform::frontend
