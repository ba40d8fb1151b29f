// Host keys to PC keys: SDL's scan codes (USB HID usage positions) against the
// set 1 make codes of the IBM 101-key keyboard's technical reference.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/frontend/window.h"

namespace platform::frontend {
namespace {

struct Case {
  const char* key;
  SDL_Scancode sdl;
  uint8_t make;
  bool e0;
};

constexpr Case kCases[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, 0x01, false},
    {"1", SDL_SCANCODE_1, 0x02, false},
    {"0", SDL_SCANCODE_0, 0x0B, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {"Q", SDL_SCANCODE_Q, 0x10, false},
    {"Enter", SDL_SCANCODE_RETURN, 0x1C, false},
    {"left Ctrl", SDL_SCANCODE_LCTRL, 0x1D, false},
    {"A", SDL_SCANCODE_A, 0x1E, false},
    {"`", SDL_SCANCODE_GRAVE, 0x29, false},
    {"left Shift", SDL_SCANCODE_LSHIFT, 0x2A, false},
    {"\\", SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {"Z", SDL_SCANCODE_Z, 0x2C, false},
    {"/", SDL_SCANCODE_SLASH, 0x35, false},
    {"right Shift", SDL_SCANCODE_RSHIFT, 0x36, false},
    {"left Alt", SDL_SCANCODE_LALT, 0x38, false},
    {"Space", SDL_SCANCODE_SPACE, 0x39, false},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {"F1", SDL_SCANCODE_F1, 0x3B, false},
    {"F10", SDL_SCANCODE_F10, 0x44, false},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {"keypad 7", SDL_SCANCODE_KP_7, 0x47, false},
    {"keypad -", SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {"keypad .", SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {"F11", SDL_SCANCODE_F11, 0x57, false},
    {"F12", SDL_SCANCODE_F12, 0x58, false},
    // The grey keys of the 101-key board come after E0h.
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {"right Ctrl", SDL_SCANCODE_RCTRL, 0x1D, true},
    {"keypad /", SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {"right Alt", SDL_SCANCODE_RALT, 0x38, true},
    {"Home", SDL_SCANCODE_HOME, 0x47, true},
    {"Up", SDL_SCANCODE_UP, 0x48, true},
    {"Page Up", SDL_SCANCODE_PAGEUP, 0x49, true},
    {"Left", SDL_SCANCODE_LEFT, 0x4B, true},
    {"Right", SDL_SCANCODE_RIGHT, 0x4D, true},
    {"End", SDL_SCANCODE_END, 0x4F, true},
    {"Down", SDL_SCANCODE_DOWN, 0x50, true},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {"Insert", SDL_SCANCODE_INSERT, 0x52, true},
    {"Delete", SDL_SCANCODE_DELETE, 0x53, true},
};

TEST(WindowKeys, HostKeysGiveTheMakeCodesOfTheUsKeyboard) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const std::optional<PcKey> key = PcKeyFromSdlScancode(c.sdl);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->make, c.make);
    EXPECT_EQ(key->e0, c.e0);
  }
}

TEST(WindowKeys, KeysThePcKeyboardHasNotGiveNothing) {
  for (const SDL_Scancode sdl : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE,
                                 SDL_SCANCODE_PAUSE, SDL_SCANCODE_APPLICATION}) {
    EXPECT_FALSE(PcKeyFromSdlScancode(sdl).has_value())
        << "SDL scan code " << static_cast<int>(sdl);
  }
  EXPECT_FALSE(PcKeyFromSdlScancode(-1).has_value());
  EXPECT_FALSE(PcKeyFromSdlScancode(SDL_NUM_SCANCODES).has_value());
}

}  // namespace
}  // namespace platform::frontend
