// GIF output through giflib: GIF87a, one global colour table of 256 entries, one image at the
// origin without a local table, LZW minimum code size 8 - the form the demos' loader takes.
#pragma once

#include <string>

#include "tools/pictures/image.h"

namespace pictures {

// Empty on success, else what went wrong.
std::string WriteGif(const std::string& path, const IndexedImage& image);

}  // namespace pictures
