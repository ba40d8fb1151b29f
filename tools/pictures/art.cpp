#include "tools/pictures/art.h"

#include <array>

namespace pictures {

std::span<const DemoPicture> DemoPictures() {
  static constexpr std::array<DemoPicture, 4> kPictures = {{
      {"SVGAPAGE.GIF", 640, 200, DrawSunset},
      {"FINDDEMO.GIF", 320, 102, DrawGuilloche},
      {"SUPERVGA.GIF", 640, 400, DrawLandscape},
      {"LOADDEMO.GIF", 320, 400, DrawPlasma},
  }};
  return kPictures;
}

}  // namespace pictures
