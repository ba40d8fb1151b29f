// Palette reduction: a median cut over the picture's colours chooses 256 entries, then every
// pixel takes its nearest entry, optionally with Floyd-Steinberg error diffusion.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/image.h"

namespace pictures {

// A picture with at most 256 distinct colours gets exactly those (the rest of the table black);
// otherwise median-cut boxes, each entry the weighted mean of its box. The entries in use are
// sorted darkest first.
Palette MedianCutPalette(const RgbImage& image);
// The same over the colours of several pictures together (an animation's frames), each pixel
// counting once.
Palette MedianCutPalette(const std::vector<const RgbImage*>& images);

// Index of the entry nearest to c (squared RGB distance); the lowest index on a tie.
int NearestEntry(const Palette& palette, int r, int g, int b);

IndexedImage MapToPalette(const RgbImage& image, const Palette& palette, bool dither);

// Summed squared RGB distance between each pixel and the entry it was given.
uint64_t SquaredError(const RgbImage& image, const IndexedImage& reduced);

// MedianCutPalette followed by MapToPalette.
IndexedImage ReduceColours(const RgbImage& image, bool dither);

}  // namespace pictures
