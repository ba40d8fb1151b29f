#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/colour.h"

namespace pictures {

IndexedImage DrawMandelbrot(int width, int height) {
  IndexedImage image(width, height);
  // Entry 0 is the set itself (black); 1 to 255 a loop that the escape count runs round.
  const Gradient loop({FromBytes(10, 20, 90), FromBytes(30, 110, 200), FromBytes(235, 250, 255),
                       FromBytes(255, 190, 60), FromBytes(190, 40, 30), FromBytes(70, 10, 80)},
                      true);
  for (int i = 1; i < 256; ++i) image.palette[i] = ToRgb(loop.At((i - 1) / 255.0));
  // Seahorse valley; the 320x200 mode's pixels are 1.2 times as tall as wide.
  const double centre_x = -0.74453, centre_y = 0.12172, span_x = 0.0085;
  const double span_y = span_x * height * 1.2 / width;
  constexpr int kMaxIterations = 2000;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double cx = centre_x + ((x + 0.5) / width - 0.5) * span_x;
      double cy = centre_y - ((y + 0.5) / height - 0.5) * span_y;
      double zx = 0, zy = 0;
      int n = 0;
      while (n < kMaxIterations && zx * zx + zy * zy < 256.0) {
        double t = zx * zx - zy * zy + cx;
        zy = 2 * zx * zy + cy;
        zx = t;
        ++n;
      }
      if (n == kMaxIterations) {
        image.At(x, y) = 0;
        continue;
      }
      // Smooth escape count, then a logarithmic scale so the loop repeats evenly near the set.
      double mu = n + 1 - std::log2(std::log(std::sqrt(zx * zx + zy * zy)));
      double t = std::log(std::max(mu, 1.0)) * 2.2;
      image.At(x, y) = static_cast<uint8_t>(1 + static_cast<int>((t - std::floor(t)) * 255) % 255);
    }
  }
  return image;
}

}  // namespace pictures
