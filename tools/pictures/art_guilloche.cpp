#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/pictures/art.h"
#include "tools/pictures/colour.h"
#include "tools/pictures/quantize.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;

// Coverage of a line about 0.7 pixels wide at a distance d (in pixels) from its centre.
double Coverage(double d) { return std::clamp(1.1 - std::abs(d) / 0.7, 0.0, 1.0); }

}  // namespace

IndexedImage DrawGuilloche(int width, int height) {
  RgbImage picture(width, height);
  const Gradient wave_colours({FromBytes(255, 200, 90), FromBytes(255, 110, 130),
                               FromBytes(120, 230, 255), FromBytes(255, 200, 90)},
                              false);
  // 320x200 pixels are 1.2 times as tall as wide: rows count 1.2 times in distances.
  constexpr double kAspect = 1.2;
  const double cx = width / 2.0, cy = height / 2.0;
  const double rosette_radius = height * kAspect * 0.46;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double v = static_cast<double>(y) / (height - 1);
      Colour c = Mix(FromBytes(12, 14, 60), FromBytes(60, 20, 90), v);
      double dx = x - cx, dy = (y - cy) * kAspect;
      double r = std::hypot(dx, dy);
      c = c + FromBytes(40, 60, 140) * (0.6 * std::exp(-r / (height * 0.7)));
      // Two borders of interlaced waves, eight lines each, phases a sixteenth of a turn apart.
      for (int band = 0; band < 2; ++band) {
        double centre = band == 0 ? height * 0.2 : height * 0.8;
        double amplitude = height * 0.11, k = 2 * kPi / 46.0;
        double fade = Smooth(rosette_radius * 1.05, rosette_radius * 1.35, r);
        for (int i = 0; i < 8; ++i) {
          double phase = i * kPi / 8 + band * kPi / 3;
          double line =
              centre + amplitude * std::sin(k * x + phase) * std::cos(k * 0.25 * x + i * 0.4);
          double slope = (std::hypot(1.0, amplitude * k)) * kAspect;
          double cover = Coverage((y - line) * kAspect / slope) * fade;
          c = Mix(c, wave_colours.At(x / (width - 1.0)) * (0.75 + 0.25 * (i % 2)), cover);
        }
      }
      // The rosette: rings of radius R + a cos(n theta + phase), for 12 phases, inside a ring.
      if (r < rosette_radius * 1.1) {
        double theta = std::atan2(dy, dx);
        for (int j = 0; j < 12; ++j) {
          double phase = j * 2 * kPi / 12;
          constexpr int kPetals = 9;
          double base = rosette_radius * 0.62, swing = rosette_radius * 0.3;
          double ring = base + swing * std::cos(kPetals * theta + phase);
          double dr = -swing * kPetals * std::sin(kPetals * theta + phase);
          double distance = (r - ring) / std::hypot(1.0, dr / std::max(r, 1.0));
          Colour ink = Mix(FromBytes(255, 240, 200), FromBytes(140, 220, 255), j % 3 / 2.0);
          c = Mix(c, ink,
                  Coverage(distance) * Smooth(rosette_radius * 1.02, rosette_radius * 0.9, r));
        }
        double rim = r - rosette_radius * 0.98;
        c = Mix(c, FromBytes(255, 215, 120), Coverage(rim * 0.8));
      }
      picture.At(x, y) = ToRgb(c);
    }
  }
  return ReduceColours(picture, false);
}

}  // namespace pictures
