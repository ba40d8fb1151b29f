// Colour arithmetic for the procedural pictures: linear floating-point RGB 0..1, gradients
// through key colours, and the conversion to 8-bit components.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "tools/pictures/image.h"

namespace pictures {

struct Colour {
  double r = 0, g = 0, b = 0;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour Mix(Colour a, Colour b, double t) { return a * (1 - t) + b * t; }

inline Colour FromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

inline Rgb ToRgb(Colour c) {
  auto byte = [](double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  return Rgb{byte(c.r), byte(c.g), byte(c.b)};
}

inline double Smooth(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Piecewise-smooth gradient through evenly spaced key colours; Cyclic wraps the last to the first.
class Gradient {
 public:
  Gradient(std::initializer_list<Colour> keys, bool cyclic) : keys_(keys), cyclic_(cyclic) {}
  Colour At(double t) const {
    int segments = static_cast<int>(keys_.size()) - (cyclic_ ? 0 : 1);
    t = cyclic_ ? t - std::floor(t) : std::clamp(t, 0.0, 1.0);
    double pos = t * segments;
    int i = std::min(static_cast<int>(pos), segments - 1);
    double f = pos - i;
    f = f * f * (3 - 2 * f);
    return Mix(keys_[i], keys_[(i + 1) % keys_.size()], f);
  }

 private:
  std::vector<Colour> keys_;
  bool cyclic_;
};

}  // namespace pictures
