#include <array>
#include <cmath>
#include <vector>

#include "tools/pictures/art.h"
#include "tools/pictures/colour.h"
#include "tools/pictures/noise.h"

namespace pictures {
namespace {

// The eight ramps of 32 entries; a reversed ramp stores its brightest shade first.
enum Ramp { kSky, kSun, kCloud, kFarHills, kSea, kNearHills, kReflection, kSand };
constexpr std::array<bool, 8> kReversed = {false, false, false, false, false, true, false, false};

// Bayer 4x4 thresholds: shades between two ramp entries become an even pattern of both.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t Shade(Ramp ramp, double level, int x, int y) {
  int step = static_cast<int>(std::floor(level * 31 + (kBayer[y & 3][x & 3] + 0.5) / 16));
  step = std::clamp(step, 0, 31);
  if (kReversed[ramp]) step = 31 - step;
  return static_cast<uint8_t>(ramp * 32 + step);
}

// A ridge line by midpoint displacement, one height (in rows) per column.
std::vector<double> Ridge(int width, double base, double spread, double roughness, uint64_t seed) {
  int size = 1;
  while (size < width) size *= 2;
  std::vector<double> ridge(size + 1, 0.0);
  Random random(seed);
  ridge[0] = base + spread * random.Symmetric();
  ridge[size] = base + spread * random.Symmetric();
  for (int step = size; step > 1; step /= 2, spread *= roughness) {
    for (int i = step / 2; i < size; i += step) {
      ridge[i] = (ridge[i - step / 2] + ridge[i + step / 2]) / 2 + spread * random.Symmetric();
    }
  }
  ridge.resize(width);
  return ridge;
}

}  // namespace

IndexedImage DrawSunset(int width, int height) {
  IndexedImage image(width, height);
  const std::array<Gradient, 8> ramps = {{
      Gradient({FromBytes(18, 10, 48), FromBytes(70, 36, 115), FromBytes(170, 65, 115),
                FromBytes(245, 130, 75), FromBytes(255, 205, 125)},
               false),
      Gradient({FromBytes(255, 120, 50), FromBytes(255, 200, 110), FromBytes(255, 250, 225)},
               false),
      Gradient({FromBytes(45, 20, 60), FromBytes(140, 60, 110), FromBytes(230, 120, 110),
                FromBytes(255, 200, 140)},
               false),
      Gradient({FromBytes(25, 12, 40), FromBytes(95, 45, 95), FromBytes(190, 110, 140)}, false),
      Gradient({FromBytes(4, 8, 28), FromBytes(35, 30, 80), FromBytes(150, 70, 100),
                FromBytes(250, 160, 90), FromBytes(255, 245, 210)},
               false),
      Gradient({FromBytes(10, 5, 15), FromBytes(45, 22, 35), FromBytes(130, 60, 50),
                FromBytes(235, 150, 90)},
               false),
      Gradient({FromBytes(15, 10, 35), FromBytes(70, 40, 85), FromBytes(150, 85, 120)}, false),
      Gradient({FromBytes(30, 15, 15), FromBytes(120, 70, 50), FromBytes(235, 170, 115)}, false),
  }};
  for (int ramp = 0; ramp < 8; ++ramp) {
    for (int step = 0; step < 32; ++step) {
      int index = ramp * 32 + (kReversed[ramp] ? 31 - step : step);
      image.palette[index] = ToRgb(ramps[ramp].At(step / 31.0));
    }
  }

  const double horizon = height * 0.6;
  const double sun_x = width * 0.58, sun_y = horizon - height * 0.14, sun_r = height * 0.085;
  const std::vector<double> far = Ridge(width, horizon - height * 0.09, height * 0.12, 0.6, 71);
  const std::vector<double> near = Ridge(width, horizon - height * 0.22, height * 0.2, 0.62, 29);
  const HeightField streaks(8, 0.6, 0xC10D);
  // Pixels of 640x400 are 1.2 times as tall as wide: distances count rows 1.2 times.
  auto distance = [](double dx, double dy) { return std::hypot(dx, dy * 1.2); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t index;
      // The near headland only on the right, sloping down into the sea toward the middle.
      double near_top = near[x] + std::pow(std::max(0.0, width * 0.8 - x) * 0.06, 2.0);
      double sand_top = height - 14 - 26 * std::pow(std::max(0.0, 1 - x / (width * 0.45)), 1.5) +
                        3 * std::sin(x * 0.05);
      if (y >= sand_top) {
        double lit = 0.25 + 0.6 * Smooth(sand_top + 18, sand_top, y) +
                     0.15 * streaks.Sample(x * 0.5, y * 2.0);
        index = Shade(kSand, lit, x, y);
      } else if (y >= near_top) {
        // Rim light along the ridge where it faces the sun.
        double rim = Smooth(near_top + 5, near_top, y) * (x < width * 0.9 ? 0.8 : 0.5);
        index = Shade(kNearHills, 0.05 + rim * 0.6 + 0.08 * streaks.Sample(x * 0.7, y * 0.7), x, y);
      } else if (y < horizon) {
        double from_sun = distance(x - sun_x, y - sun_y);
        if (y >= far[x]) {
          double haze = 0.25 + 0.55 * Smooth(far[x], horizon, y) +
                        0.2 * std::exp(-std::abs(x - sun_x) / (width * 0.15));
          index = Shade(kFarHills, haze, x, y);
        } else if (from_sun < sun_r) {
          index = Shade(kSun, 1 - 0.7 * std::pow(from_sun / sun_r, 2.5), x, y);
        } else {
          double level = std::pow(y / horizon, 1.4) * 0.85 +
                         0.35 * std::exp(-(from_sun - sun_r) / (height * 0.25));
          double cloud = streaks.Sample(x * 0.12, y * 0.9) - 0.55 + 0.25 * (y / horizon);
          if (cloud > 0.12 && y < horizon - 6) {
            double lit = 0.2 + 0.5 * (y / horizon) + 0.4 * std::exp(-from_sun / (height * 0.4)) +
                         0.2 * Smooth(0.12, 0.3, cloud);
            index = Shade(kCloud, std::min(lit, 1.0), x, y);
          } else {
            index = Shade(kSky, std::min(level, 1.0), x, y);
          }
        }
      } else {
        double below = (y - horizon) / (height - horizon);
        double ripple = streaks.Sample(x * 0.04, y * 3.0);
        // Far hills mirrored under the horizon, broken up by the ripples.
        double mirrored = horizon + (horizon - far[x]) * 0.6;
        double glitter_width = width * (0.012 + 0.1 * below);
        double glitter = std::exp(-std::pow((x - sun_x) / glitter_width, 2.0));
        double crest = Smooth(0.45, 0.6, ripple);
        if (y < mirrored && ripple > 0.35 && glitter * crest < 0.2) {
          index = Shade(kReflection, 0.3 + 0.5 * (1 - (y - horizon) / (mirrored - horizon)), x, y);
        } else {
          double level = 0.5 * std::pow(1 - below, 1.5) + 0.12 * ripple;
          // Glitter: the sun's path on the waves, only on the ripple crests.
          level += glitter * crest * 0.8 + 0.12 * glitter;
          index = Shade(kSea, std::min(level, 1.0), x, y);
        }
      }
      image.At(x, y) = index;
    }
  }
  return image;
}

}  // namespace pictures
