// Unit image: rectangular blocks of pixels copied between the active page of a
// planar mode and memory, and put back whole, masked in their own colours, or
// masked in the drawing colour. A block keeps its pixels in plain row order,
// so it can be put at any X whatever the plane it was taken at.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"

// ImageBlock, in memory (words little-endian):
//   +0 width W   +2 height H   +4 W * H (low 16 bits, written by GetImage only)
//   +6 W * H pixel bytes, row by row from the top, each row left to right.
inline constexpr uint16_t kImageWidth = 0;
inline constexpr uint16_t kImageHeight = 2;
inline constexpr uint16_t kImageCount = 4;
inline constexpr uint16_t kImagePixels = 6;

// Seeds the run time's random number generator from the clock.
void InitImage();

// Copies the rectangle with corners (X1, Y1) and (X2, Y2), edges included and
// in either order, from the active page into Block, header included.
void GetImage(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, platform::FarPtr Block);
// Every pixel of Block, its top-left pixel at (X, Y). No clipping.
void PutImage(uint16_t X, uint16_t Y, platform::FarPtr Block);
// The non-zero pixels of Block in their own colours; rows end at LineWidth.
void PutImageTransparent(uint16_t X, uint16_t Y, platform::FarPtr Block);
// DrawColor at every non-zero pixel of Block; rows end at LineWidth.
void PutImageSolid(uint16_t X, uint16_t Y, platform::FarPtr Block);
