#include "platform/bios/key_codes.h"

#include <array>
#include <string>

namespace platform::bios {
namespace {

// One make code's words under no modifier, Shift, Ctrl and Alt; 0 = no key.
struct Row {
  uint16_t normal = 0, shift = 0, ctrl = 0, alt = 0;
};

constexpr int kRows = 0x59;  // make codes 00h-58h (F12 is the last)

constexpr uint16_t W(int scan, int ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

constexpr void Letters(std::array<Row, kRows>& t, int first_scan, const char* row) {
  for (int i = 0; row[i]; ++i) {
    const int scan = first_scan + i;
    const char c = row[i];
    t[scan] = Row{W(scan, c), W(scan, c - 'a' + 'A'), W(scan, c - 'a' + 1), W(scan, 0)};
  }
}

constexpr std::array<Row, kRows> BuildTable() {
  std::array<Row, kRows> t{};
  Letters(t, 0x10, "qwertyuiop");
  Letters(t, 0x1E, "asdfghjkl");
  Letters(t, 0x2C, "zxcvbnm");
  // The top row: digits and - =; Alt gives 78h-83h, Ctrl only on 2, 6 and -.
  const char* plain = "1234567890-=";
  const char* shifted = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    const int scan = 0x02 + i;
    t[scan] = Row{W(scan, plain[i]), W(scan, shifted[i]), 0, W(0x78 + i, 0)};
  }
  t[0x03].ctrl = W(0x03, 0x00);
  t[0x07].ctrl = W(0x07, 0x1E);
  t[0x0C].ctrl = W(0x0C, 0x1F);
  struct Punct {
    int scan;
    char plain, shifted;
    int ctrl;
  };
  constexpr Punct kPunct[] = {
      {0x1A, '[', '{', 0x1B}, {0x1B, ']', '}', 0x1D}, {0x27, ';', ':', -1},
      {0x28, '\'', '"', -1},  {0x29, '`', '~', -1},   {0x2B, '\\', '|', 0x1C},
      {0x33, ',', '<', -1},   {0x34, '.', '>', -1},   {0x35, '/', '?', -1}};
  for (const Punct& p : kPunct) {
    t[p.scan] = Row{W(p.scan, p.plain), W(p.scan, p.shifted),
                    static_cast<uint16_t>(p.ctrl >= 0 ? W(p.scan, p.ctrl) : 0), 0};
  }
  t[0x01] = Row{W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0x1B), 0};  // Escape
  t[0x0E] = Row{W(0x0E, 0x08), W(0x0E, 0x08), W(0x0E, 0x7F), 0};  // Backspace
  t[0x0F] = Row{W(0x0F, 0x09), W(0x0F, 0x00), 0, 0};              // Tab, Shift+Tab
  t[0x1C] = Row{W(0x1C, 0x0D), W(0x1C, 0x0D), W(0x1C, 0x0A), 0};  // Enter
  t[0x39] = Row{W(0x39, ' '), W(0x39, ' '), W(0x39, ' '), W(0x39, ' ')};
  t[0x37] = Row{W(0x37, '*'), W(0x37, '*'), 0, 0};  // keypad *
  t[0x4A] = Row{W(0x4A, '-'), W(0x4A, '-'), 0, 0};  // keypad -
  t[0x4E] = Row{W(0x4E, '+'), W(0x4E, '+'), 0, 0};  // keypad +
  // F1-F10: Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h; F11/F12 from the 101-key keyboard.
  for (int i = 0; i < 10; ++i) {
    t[0x3B + i] = Row{W(0x3B + i, 0), W(0x54 + i, 0), W(0x5E + i, 0), W(0x68 + i, 0)};
  }
  t[0x57] = Row{W(0x85, 0), W(0x87, 0), W(0x89, 0), W(0x8B, 0)};
  t[0x58] = Row{W(0x86, 0), W(0x88, 0), W(0x8A, 0), W(0x8C, 0)};
  return t;
}

constexpr std::array<Row, kRows> kTable = BuildTable();

// Keypad 7 8 9 . 4 5 6 . 1 2 3 0 . : the cursor functions and their Ctrl forms.
struct Pad {
  uint8_t scan;
  char digit;
  uint8_t ctrl;  // 0: none on the keypad
  uint8_t alt_grey;
};
constexpr Pad kPad[] = {{0x47, '7', 0x77, 0x97}, {0x48, '8', 0x8D, 0x98}, {0x49, '9', 0x84, 0x99},
                        {0x4B, '4', 0x73, 0x9B}, {0x4C, '5', 0x00, 0x00}, {0x4D, '6', 0x74, 0x9D},
                        {0x4F, '1', 0x75, 0x9F}, {0x50, '2', 0x91, 0xA0}, {0x51, '3', 0x76, 0xA1},
                        {0x52, '0', 0x92, 0xA2}, {0x53, '.', 0x93, 0xA3}};

const Pad* FindPad(uint8_t scan) {
  for (const Pad& p : kPad) {
    if (p.scan == scan) return &p;
  }
  return nullptr;
}

bool IsModifier(uint8_t make) {
  return make == kScanCtrl || make == kScanLeftShift || make == kScanRightShift ||
         make == kScanAlt || make == kScanCapsLock || make == kScanNumLock ||
         make == kScanScrollLock;
}

std::optional<KeyCode> FromWord(uint16_t w) {
  if (w == 0) return std::nullopt;
  return KeyCode{static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

}  // namespace

bool IsCursorKey(uint8_t scan) {
  const Pad* p = FindPad(scan);
  return p && scan != 0x4C;
}

std::optional<KeyCode> TranslateKey(uint8_t make, bool e0, uint8_t flags) {
  if (make >= kRows || IsModifier(make)) return std::nullopt;
  const bool shift = (flags & (kLeftShift | kRightShift)) != 0;
  const bool ctrl = (flags & kCtrl) != 0;
  const bool alt = (flags & kAlt) != 0;
  if (e0) {
    // The grey keys of the 101-key keyboard: character E0h where the keypad gives 0.
    if (make == 0x1C) return FromWord(alt ? W(0xA6, 0) : ctrl ? W(0xE0, 0x0A) : W(0xE0, 0x0D));
    if (make == 0x35) return FromWord(alt ? W(0xA4, 0) : ctrl ? W(0x95, 0) : W(0xE0, '/'));
    const Pad* p = FindPad(make);
    if (!p || make == 0x4C) return std::nullopt;
    if (alt) return FromWord(W(p->alt_grey, 0));
    if (ctrl) return FromWord(W(p->ctrl, 0xE0));
    return FromWord(W(make, 0xE0));
  }
  if (const Pad* p = FindPad(make)) {
    if (alt) return std::nullopt;  // Alt + keypad digits build a character code: not kept
    if (ctrl) return FromWord(p->ctrl ? W(p->ctrl, 0) : 0);
    if (shift != ((flags & kNumLock) != 0)) return FromWord(W(make, p->digit));
    return FromWord(make == 0x4C ? 0 : W(make, 0));
  }
  const Row& r = kTable[make];
  if (alt) return FromWord(r.alt);
  if (ctrl) return FromWord(r.ctrl);
  const bool letter = (r.normal & 0xFF) >= 'a' && (r.normal & 0xFF) <= 'z';
  const bool upper = letter ? shift != ((flags & kCapsLock) != 0) : shift;
  return FromWord(upper ? r.shift : r.normal);
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
  uint8_t flags = 0;
  for (;;) {
    if (name.size() > 6 && name.substr(0, 6) == "Shift+") {
      flags |= kLeftShift;
      name.remove_prefix(6);
    } else if (name.size() > 5 && name.substr(0, 5) == "Ctrl+") {
      flags |= kCtrl;
      name.remove_prefix(5);
    } else if (name.size() > 4 && name.substr(0, 4) == "Alt+") {
      flags |= kAlt;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  struct Named {
    const char* name;
    uint8_t make;
    bool e0;
  };
  static constexpr Named kNamed[] = {
      {"Escape", 0x01, false},    {"Enter", 0x1C, false}, {"Space", 0x39, false},
      {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},   {"F1", 0x3B, false},
      {"F2", 0x3C, false},        {"F3", 0x3D, false},    {"F4", 0x3E, false},
      {"F5", 0x3F, false},        {"F6", 0x40, false},    {"F7", 0x41, false},
      {"F8", 0x42, false},        {"F9", 0x43, false},    {"F10", 0x44, false},
      {"F11", 0x57, false},       {"F12", 0x58, false},   {"Up", 0x48, true},
      {"Down", 0x50, true},       {"Left", 0x4B, true},   {"Right", 0x4D, true},
      {"Home", 0x47, true},       {"End", 0x4F, true},    {"PageUp", 0x49, true},
      {"PageDown", 0x51, true},   {"Insert", 0x52, true}, {"Delete", 0x53, true}};
  for (const Named& n : kNamed) {
    if (name != n.name) continue;
    auto key = TranslateKey(n.make, n.e0, flags);
    // Front ends pass extended keys with character 0; the keyboard sends them as grey keys.
    if (key && key->ascii == 0xE0) key->ascii = 0;
    return key;
  }
  if (name.size() != 1) return std::nullopt;
  // A single character: the key that gives it, unshifted or shifted.
  const char c = name[0];
  for (uint8_t shift : {uint8_t{0}, kLeftShift}) {
    for (int make = 1; make < kRows; ++make) {
      if (FindPad(static_cast<uint8_t>(make)) || make == 0x37 || make == 0x4A || make == 0x4E) {
        continue;  // the main block, not the keypad
      }
      const auto key = TranslateKey(static_cast<uint8_t>(make), false, shift);
      if (!key || key->ascii != static_cast<uint8_t>(c) || c < ' ') continue;
      if (flags == 0) return key;
      return TranslateKey(static_cast<uint8_t>(make), false, static_cast<uint8_t>(flags | shift));
    }
  }
  return std::nullopt;
}

}  // namespace platform::bios
