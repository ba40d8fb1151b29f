#include <cmath>
#include <numbers>

#include "tools/pictures/art.h"
#include "tools/pictures/colour.h"

namespace pictures {

IndexedImage DrawPlasma(int width, int height) {
  IndexedImage image(width, height);
  // One loop of colours over all 256 entries, so that every fade passes through a full ramp.
  const Gradient loop({FromBytes(8, 10, 60), FromBytes(60, 20, 130), FromBytes(180, 40, 150),
                       FromBytes(255, 110, 80), FromBytes(255, 215, 90), FromBytes(250, 250, 225),
                       FromBytes(60, 200, 190), FromBytes(20, 90, 160)},
                      true);
  for (int i = 0; i < 256; ++i) image.palette[i] = ToRgb(loop.At(i / 256.0));
  constexpr double kTwoPi = 2 * std::numbers::pi;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Positions on a 4:3 screen, so the rings stay round whatever the pixel shape.
      double u = (x + 0.5) / width * 4.0 / 3.0, v = (y + 0.5) / height;
      double d1 = std::hypot(u - 0.35, v - 0.3), d2 = std::hypot(u - 1.05, v - 0.75);
      double p = std::sin(kTwoPi * (u * 1.6 + 0.1)) + std::sin(kTwoPi * (v * 1.3 + u * 0.7)) +
                 std::sin(kTwoPi * d1 * 3.2) + std::sin(kTwoPi * d2 * 2.6) +
                 0.5 * std::sin(kTwoPi * (std::hypot(u - 0.7, v + 0.4) * 4.0 + u));
      double t = p / 4.5 * 0.75 + 0.5;
      int index = static_cast<int>(std::floor(t * 256)) & 0xFF;
      image.At(x, y) = static_cast<uint8_t>(index);
    }
  }
  return image;
}

}  // namespace pictures
