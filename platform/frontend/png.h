// PNG captures of rendered frames.
#pragma once

#include <string>

#include "platform/vga/scanout.h"

namespace platform {

// Writes the frame as an 8-bit RGB PNG. On failure returns false and, when
// error is given, says why.
bool WritePng(const std::string& path, const vga::Frame& frame, std::string* error);

}  // namespace platform
