// The demos' pictures, each drawn from fixed seeds so that every build writes the same bytes.
#pragma once

#include <span>
#include <string_view>

#include "tools/pictures/image.h"

namespace pictures {

// Sunset over the sea, 640x200, for the two-page demo (loaded into the lower half of page 1
// under a chart of all 256 colours). Its palette is eight ramps of 32, one per chart row: rows
// 3 and 4 run dark to bright, row 5 bright to dark, so that the heading (160 on 96) and the page
// labels (191 and 128 on 127) stand out.
IndexedImage DrawSunset(int width, int height);

// A guilloche, 320x102, for the colour-matching demo: lines under a pixel wide, engraved as on a
// banknote, so that halving by averaging (smooth) and by dropping pixels (broken lines, moire)
// look plainly different.
IndexedImage DrawGuilloche(int width, int height);

// A diamond-square landscape with sky, sun, haze and water, 640x400, for the SuperVGA demo.
IndexedImage DrawLandscape(int width, int height);

// A plasma of overlapping waves, 320x400, for the load demo's fades: one loop of colours over
// all 256 entries (the mode's pixels are 5/3 as wide as tall; the waves are drawn round on screen).
IndexedImage DrawPlasma(int width, int height);

struct DemoPicture {
  std::string_view file;  // as the demo opens it
  int width;              // the demo's line width
  int height;
  IndexedImage (*draw)(int width, int height);
};

std::span<const DemoPicture> DemoPictures();

}  // namespace pictures
