// PNG pictures as source frames: a palette PNG keeps its indexes and palette
// exactly as the file has them, any other is read as 8-bit RGB for
// frame_colours.h to give a palette.
#pragma once

#include <string>

#include "tools/flic/frame_colours.h"

namespace flic {

// False (with a message in `error`) when the file cannot be read.
bool ReadPngFrame(const std::string& path, SourceFrame& frame, uint16_t& width, uint16_t& height,
                  std::string& error);

}  // namespace flic
