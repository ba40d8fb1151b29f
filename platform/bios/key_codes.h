// Keys of the US 101-key keyboard: names as front ends and scripts give them,
// and the BIOS translation of a scan code (set 1) and the shift state into the
// word that int 16h returns: scan code in the high byte, character in the low.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::bios {

struct KeyCode {
  uint8_t scan = 0;
  uint8_t ascii = 0;  // 0 for keys without a character; E0h for the grey keys (int 16h 10h)
  constexpr uint16_t word() const { return static_cast<uint16_t>(scan << 8 | ascii); }
  constexpr bool operator==(const KeyCode&) const = default;
};

// "a".."z", "A".."Z", "0".."9", any other printable character of the US layout
// ("-", "!", "/"...), "Escape", "Enter", "Space", "Backspace", "Tab", "F1".."F12",
// "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "Insert",
// "Delete", each optionally after "Shift+", "Ctrl+" or "Alt+" ("Ctrl+C", "Alt+X").
// Names are case-sensitive only where the character differs ("a" and "A").
std::optional<KeyCode> KeyFromName(std::string_view name);

// Shift-state bits of the BIOS data area byte at 0040:0017h.
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;

// Scan codes of the modifier and lock keys.
inline constexpr uint8_t kScanCtrl = 0x1D;
inline constexpr uint8_t kScanLeftShift = 0x2A;
inline constexpr uint8_t kScanRightShift = 0x36;
inline constexpr uint8_t kScanAlt = 0x38;
inline constexpr uint8_t kScanCapsLock = 0x3A;
inline constexpr uint8_t kScanNumLock = 0x45;
inline constexpr uint8_t kScanScrollLock = 0x46;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kPrefixE0 = 0xE0;
inline constexpr uint8_t kPrefixE1 = 0xE1;
inline constexpr uint8_t kBreakBit = 0x80;

// What the BIOS puts in the buffer for the make code `make` (after an E0h
// prefix when `e0`) under the shift state `flags`; nothing for modifier keys
// and for combinations that give no key.
std::optional<KeyCode> TranslateKey(uint8_t make, bool e0, uint8_t flags);

// The keypad and grey cursor keys, which come with E0h from the grey block.
bool IsCursorKey(uint8_t scan);

}  // namespace platform::bios
