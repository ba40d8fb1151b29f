// PNG pictures as 256-colour frames: a picture of at most 256 colours keeps
// them exactly, any other is mapped onto a fixed 6x6x6 colour cube.
#pragma once

#include <string>

#include "tools/flic/encoder.h"

namespace flic {

// False (with a message in `error`) when the file cannot be read.
bool ReadPngFrame(const std::string& path, Frame& frame, uint16_t& width, uint16_t& height,
                  std::string& error);

}  // namespace flic
