#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/pictures/art.h"
#include "tools/pictures/colour.h"
#include "tools/pictures/noise.h"
#include "tools/pictures/quantize.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRelief = 260.0;  // map units from the water line to the highest point
constexpr double kHeading = kPi;   // the camera looks along -y of the map

struct Direction {
  double x, y, z;  // z up
};

Direction Normalised(Direction d) {
  double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / n, d.y / n, d.z / n};
}

double Dot(Direction a, Direction b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class Scene {
 public:
  Scene()
      : land_(10, 0.55, 0x5EED1A4Dull),
        clouds_(8, 0.62, 0xC10D5ull),
        sun_(Normalised({std::sin(kHeading - 0.33), std::cos(kHeading - 0.33), 0.16})) {
    // Water covers the lowest 45 per cent of the map.
    std::vector<double> cells;
    for (int y = 0; y < land_.size(); y += 4) {
      for (int x = 0; x < land_.size(); x += 4) cells.push_back(land_.At(x, y));
    }
    std::nth_element(cells.begin(), cells.begin() + cells.size() * 45 / 100, cells.end());
    sea_ = cells[cells.size() * 45 / 100];
  }

  // Land rises with the 1.6th power of the field above the water line: flat shores, sharp peaks.
  double Height(double x, double y) const {
    double h = land_.Sample(x, y);
    return h < sea_ ? 0.0 : std::pow((h - sea_) / (1 - sea_), 1.6) * kRelief;
  }
  double Above(double x, double y) const { return (land_.Sample(x, y) - sea_) / (1 - sea_); }
  bool Water(double x, double y) const { return land_.Sample(x, y) < sea_; }
  double Depth(double x, double y) const { return sea_ - land_.Sample(x, y); }

  Colour Sky(Direction d) const {
    double elevation = std::asin(std::clamp(d.z, -1.0, 1.0));
    double up = std::pow(std::clamp(elevation / 0.4, 0.0, 1.0), 0.6);
    Colour sky = Mix(FromBytes(245, 215, 185), FromBytes(25, 70, 175), up);
    double toward_sun = std::max(Dot(d, sun_), 0.0);
    sky = sky + FromBytes(255, 170, 90) * (0.3 * std::pow(toward_sun, 16.0)) +
          FromBytes(255, 230, 180) * (0.6 * std::pow(toward_sun, 300.0));
    if (d.z > 0.02) {
      // A cloud deck far above: denser noise where the field is high, thinning toward the horizon.
      double t = 900.0 / d.z;
      double density = Smooth(0.6, 0.76, clouds_.Sample(d.x * t / 60.0, d.y * t / 60.0));
      density *= Smooth(0.02, 0.15, d.z);
      Colour lit =
          Mix(FromBytes(235, 225, 225), FromBytes(255, 225, 170), std::pow(toward_sun, 4.0));
      Colour cloud = Mix(FromBytes(150, 140, 160), lit,
                         0.55 + 0.45 * clouds_.Sample(d.x * t / 23.0, d.y * t / 23.0));
      sky = Mix(sky, cloud, density * 0.95);
    }
    if (toward_sun > 0.99985) sky = FromBytes(255, 250, 235);
    return sky;
  }

  // Colour of the ground at a map point, lit by the sun.
  Colour Ground(double x, double y) const {
    double dx = Height(x + 1, y) - Height(x - 1, y), dy = Height(x, y + 1) - Height(x, y - 1);
    Direction normal = Normalised({-dx, -dy, 2.0});
    double steep = 1 - normal.z;
    double above = Above(x, y);
    Colour base;
    if (above < 0.02) {
      base = FromBytes(215, 195, 145);  // beach
    } else if (above < 0.45) {
      base = Mix(FromBytes(70, 125, 45), FromBytes(40, 85, 35), Smooth(0.05, 0.4, above));
    } else {
      base = Mix(FromBytes(120, 110, 95), FromBytes(90, 80, 70), Smooth(0.45, 0.6, above));
    }
    base = Mix(base, FromBytes(115, 100, 85), Smooth(0.25, 0.5, steep));
    if (steep < 0.45) {
      base = Mix(base, FromBytes(245, 245, 250), Smooth(0.62, 0.7, above));
    }
    double light = 0.35 + 0.85 * std::max(Dot(normal, sun_), 0.0);
    return base * light * FromBytes(255, 240, 220);
  }

  Direction sun() const { return sun_; }

 private:
  HeightField land_;
  HeightField clouds_;
  Direction sun_;
  double sea_;
};

}  // namespace

IndexedImage DrawLandscape(int width, int height) {
  Scene scene;
  RgbImage picture(width, height);
  // The camera stands over a bay and looks across it to the mountains; 640x400 pixels are 1.2 times
  // as tall as wide, so the vertical scale per pixel is smaller.
  const double cam_x = 560, cam_y = 700, cam_z = 30;
  const double focal = (width / 2.0) / std::tan(35 * kPi / 180);
  const double focal_y = focal / 1.2;
  const double horizon = height * 0.42;
  for (int x = 0; x < width; ++x) {
    double yaw = std::atan((x + 0.5 - width / 2.0) / focal);
    double ray_x = std::sin(kHeading + yaw), ray_y = std::cos(kHeading + yaw);
    int bottom = height;  // rows from here down are drawn
    for (double z = 2.0; z < 1400.0 && bottom > 0; z += 0.15 + z * 0.0015) {
      double px = cam_x + ray_x * z, py = cam_y + ray_y * z;
      double ground = scene.Height(px, py);
      double depth = z * std::cos(yaw);
      int top = static_cast<int>(std::floor(horizon - (ground - cam_z) * focal_y / depth));
      if (top >= bottom) continue;
      top = std::max(top, 0);
      double fog = 1 - std::exp(-z / 1500.0);
      bool water = scene.Water(px, py);
      Colour land = water ? Colour{} : scene.Ground(px, py);
      for (int row = top; row < bottom; ++row) {
        Direction view =
            Normalised({ray_x, ray_y, (horizon - row - 0.5) / focal_y * std::cos(yaw)});
        Colour c = land;
        if (water) {
          // The water mirrors the sky, more so at grazing angles, over a blue-green body that is
          // lighter in the shallows; a little wave noise breaks the mirror up.
          double wave = 0.03 * std::sin(px * 0.9 + std::sin(py * 0.31) * 2) +
                        0.02 * std::sin(py * 1.7 + px * 0.23);
          Direction mirror = Normalised({view.x + wave, view.y, -view.z + wave * 0.5});
          double fresnel = 0.25 + 0.7 * std::pow(1 - std::abs(view.z), 6.0);
          Colour body = Mix(FromBytes(60, 150, 140), FromBytes(15, 50, 85),
                            Smooth(0.0, 0.08, scene.Depth(px, py)));
          c = Mix(body, scene.Sky(mirror), fresnel);
        }
        picture.At(x, row) = ToRgb(Mix(c, scene.Sky(view) * 1.0, fog * (water ? 0.5 : 1.0)));
      }
      bottom = top;
    }
    for (int row = 0; row < bottom; ++row) {
      Direction view = Normalised({ray_x, ray_y, (horizon - row - 0.5) / focal_y * std::cos(yaw)});
      picture.At(x, row) = ToRgb(scene.Sky(view));
    }
  }
  return ReduceColours(picture, true);
}

}  // namespace pictures
