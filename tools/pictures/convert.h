// A user's own picture made into a demo file: the image is read and scaled to fit the given
// size (letterboxed on black) by Pillow under /usr/bin/python3, reduced to 256 colours here,
// and written with giflib.
#pragma once

#include <string>

#include "tools/pictures/image.h"

namespace pictures {

struct ConvertOptions {
  bool dither = false;        // Floyd-Steinberg error diffusion
  double pixel_aspect = 1.0;  // width over height of one pixel as shown: 320x200 and 640x400
                              // modes 0.83 (5/6), 320x400 1.67, so that the picture keeps its shape
};

// Why the toolkit cannot show a GIF of this size, or empty when it can: the
// width must be the line of one of its modes, and the rows must fit the video
// memory the loader writes.
std::string ToolkitSizeRefusal(int width, int height);

// Any format Pillow opens; transparent parts become black. Empty on success, else the reason.
std::string ReadScaled(const std::string& path, int width, int height, double pixel_aspect,
                       RgbImage& out);

std::string ConvertPicture(const std::string& in, const std::string& out, int width, int height,
                           const ConvertOptions& options);

}  // namespace pictures
