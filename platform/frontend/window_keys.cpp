// SDL's scan codes are the USB HID usages of the keyboard page: the window's
// keys come from the one table in pc_keys.cpp.
#include <SDL2/SDL_scancode.h>

#include "platform/frontend/window.h"

namespace platform::frontend {

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_RGUI == 0xE7);

std::optional<PcKey> PcKeyFromSdlScancode(int sdl_scancode) { return PcKeyFromUsage(sdl_scancode); }

}  // namespace platform::frontend
