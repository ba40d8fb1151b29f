// True-colour frames onto 256-colour palettes for the encoder. A frame of at
// most 256 colours keeps them exactly (consecutive such frames share one
// palette while their colours together fit); the frames of more colours are
// reduced by picturetool's median cut, over the colours of all of them at
// once or, where it measurably lowers the error, per scene or per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flic/encoder.h"
#include "tools/pictures/image.h"

namespace flic {

enum class PaletteMode {
  kSingle,    // one palette for every frame of many colours
  kScenes,    // a palette per run of alike frames, where that beats a single one
  kPerFrame,  // a new palette wherever a frame's own beats the one before it
};

struct ColourOptions {
  PaletteMode palette = PaletteMode::kScenes;
  bool dither = false;   // Floyd-Steinberg error diffusion, as picturetool's --dither
  bool six_bit = false;  // an FLI keeps 6 bits a component: pick from what will be shown
};

// One picture of the animation: true colour, or a palette PNG kept as it is.
struct SourceFrame {
  pictures::RgbImage rgb;  // the picture (an indexed one's too)
  bool indexed = false;
  Frame kept;  // indexed: the file's indexes and palette
};

struct ColourPlan {
  std::vector<Frame> frames;
  int reduced_palettes = 0;  // how many palettes the median cut made (0: every frame exact)
};

// Sources must all be of one size.
ColourPlan ColourFrames(const std::vector<SourceFrame>& sources, const ColourOptions& options);

}  // namespace flic
