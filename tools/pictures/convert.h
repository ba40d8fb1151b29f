// A user's own picture made into a demo file: the image is read and scaled to fit the given
// size (letterboxed on black) by Pillow under /usr/bin/python3, reduced to 256 colours here,
// and written with giflib.
#pragma once

#include <string>

#include "tools/pictures/image.h"

namespace pictures {

// Any format Pillow opens; transparent parts become black. Empty on success, else the reason.
std::string ReadScaled(const std::string& path, int width, int height, RgbImage& out);

std::string ConvertPicture(const std::string& in, const std::string& out, int width, int height,
                           bool dither);

}  // namespace pictures
