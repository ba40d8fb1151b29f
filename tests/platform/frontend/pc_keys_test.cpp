// The page's keys: KeyboardEvent.code names (the UI Events code values) against
// the set 1 make codes of the IBM 101-key keyboard's technical reference, and
// the window's SDL scan code for the same position.
#include "platform/frontend/pc_keys.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/frontend/window.h"

namespace platform::frontend {
namespace {

// One key as its two sources name it, with the make code expected from both. `e0` tells apart keys
// that share a code: Enter and NumpadEnter are both 0x1C, and only the second has the E0 prefix.
struct Case {
  const char* code;
  SDL_Scancode sdl;
  uint8_t make;
  bool e0;
};

// A selection rather than the whole keyboard: Q, A, Z and M stand for the letter rows, F1, F10,
// F11 and F12 for the function keys. Backslash and IntlHash share 0x2B without a prefix, so a make
// code does not always lead back to one key.
constexpr Case kCases[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, 0x01, false},
    {"Digit1", SDL_SCANCODE_1, 0x02, false},
    {"Digit0", SDL_SCANCODE_0, 0x0B, false},
    {"Minus", SDL_SCANCODE_MINUS, 0x0C, false},
    {"Equal", SDL_SCANCODE_EQUALS, 0x0D, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {"Tab", SDL_SCANCODE_TAB, 0x0F, false},
    {"KeyQ", SDL_SCANCODE_Q, 0x10, false},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {"Enter", SDL_SCANCODE_RETURN, 0x1C, false},
    {"ControlLeft", SDL_SCANCODE_LCTRL, 0x1D, false},
    {"KeyA", SDL_SCANCODE_A, 0x1E, false},
    {"Semicolon", SDL_SCANCODE_SEMICOLON, 0x27, false},
    {"Quote", SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {"Backquote", SDL_SCANCODE_GRAVE, 0x29, false},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT, 0x2A, false},
    {"Backslash", SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {"IntlHash", SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {"KeyZ", SDL_SCANCODE_Z, 0x2C, false},
    {"KeyM", SDL_SCANCODE_M, 0x32, false},
    {"Comma", SDL_SCANCODE_COMMA, 0x33, false},
    {"Period", SDL_SCANCODE_PERIOD, 0x34, false},
    {"Slash", SDL_SCANCODE_SLASH, 0x35, false},
    {"ShiftRight", SDL_SCANCODE_RSHIFT, 0x36, false},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {"AltLeft", SDL_SCANCODE_LALT, 0x38, false},
    {"Space", SDL_SCANCODE_SPACE, 0x39, false},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {"F1", SDL_SCANCODE_F1, 0x3B, false},
    {"F10", SDL_SCANCODE_F10, 0x44, false},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {"Numpad7", SDL_SCANCODE_KP_7, 0x47, false},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {"Numpad5", SDL_SCANCODE_KP_5, 0x4C, false},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {"Numpad0", SDL_SCANCODE_KP_0, 0x52, false},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {"F11", SDL_SCANCODE_F11, 0x57, false},
    {"F12", SDL_SCANCODE_F12, 0x58, false},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {"ControlRight", SDL_SCANCODE_RCTRL, 0x1D, true},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {"AltRight", SDL_SCANCODE_RALT, 0x38, true},
    {"Home", SDL_SCANCODE_HOME, 0x47, true},
    {"ArrowUp", SDL_SCANCODE_UP, 0x48, true},
    {"PageUp", SDL_SCANCODE_PAGEUP, 0x49, true},
    {"ArrowLeft", SDL_SCANCODE_LEFT, 0x4B, true},
    {"ArrowRight", SDL_SCANCODE_RIGHT, 0x4D, true},
    {"End", SDL_SCANCODE_END, 0x4F, true},
    {"ArrowDown", SDL_SCANCODE_DOWN, 0x50, true},
    {"PageDown", SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {"Insert", SDL_SCANCODE_INSERT, 0x52, true},
    {"Delete", SDL_SCANCODE_DELETE, 0x53, true},
};

TEST(PcKeysTest, ThePageAndTheWindowGiveTheMakeCodeOfEachKey) {
  for (const Case& c : kCases) {
    // Code and prefix are compared together. Numpad7 and Home are both 0x47, so a lookup that lost
    // the prefix would pass on the number alone.
    const PcKey want{c.make, c.e0};
    EXPECT_EQ(PcKeyFromCode(c.code), want) << c.code;
    // Checking both lookups against the same value also shows that the page and the window agree
    // with each other. The key's name is printed for either, as the scan code alone is hard to
    // read.
    EXPECT_EQ(PcKeyFromSdlScancode(c.sdl), want) << c.code;
  }
}

// Names must match exactly: "keya" fails on its case and "KeyA " on its trailing space, though
// KeyA itself is in the table. The empty name gives no key either.
TEST(PcKeysTest, CodesThePcKeyboardHasNotGiveNothing) {
  // Pause has no break code: the front ends send its sequence themselves.
  for (const char* code : {"", "Pause", "MetaLeft", "ContextMenu", "F13", "keya", "KeyA ",
                           "NumpadEqual", "AudioVolumeUp", "Unidentified"}) {
    EXPECT_FALSE(PcKeyFromCode(code).has_value()) << '"' << code << '"';
  }
  // kUsageCount is the first number past the range, so it checks the bound of the lookup.
  EXPECT_FALSE(PcKeyFromUsage(kUsageCount).has_value());
  // SDL scan codes for these keys are the USB keyboard usage numbers, so the constant can be
  // passed as a usage. Pause is within the range and still gives nothing.
  EXPECT_FALSE(PcKeyFromUsage(SDL_SCANCODE_PAUSE).has_value());
}

}  // namespace
}  // namespace platform::frontend
