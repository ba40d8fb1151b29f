#include "tools/pictures/noise.h"

#include <algorithm>
#include <cmath>

namespace pictures {

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

HeightField::HeightField(int log2_size, double roughness, uint64_t seed)
    : size_(1 << log2_size), cells_(static_cast<size_t>(size_) * size_, 0.0) {
  Random random(seed);
  auto cell = [&](int x, int y) -> double& { return cells_[Wrap(y) * size_ + Wrap(x)]; };
  double amplitude = 1.0;
  // The field wraps, so the one corner value stands for all four.
  for (int step = size_; step > 1; step /= 2) {
    int half = step / 2;
    // Diamond: the centre of each square from its four corners.
    for (int y = 0; y < size_; y += step) {
      for (int x = 0; x < size_; x += step) {
        double mean =
            (cell(x, y) + cell(x + step, y) + cell(x, y + step) + cell(x + step, y + step)) / 4;
        cell(x + half, y + half) = mean + amplitude * random.Symmetric();
      }
    }
    // Square: each edge midpoint from the two corners and two centres around it.
    for (int y = 0; y < size_; y += half) {
      for (int x = (y / half % 2 == 0) ? half : 0; x < size_; x += step) {
        double mean =
            (cell(x - half, y) + cell(x + half, y) + cell(x, y - half) + cell(x, y + half)) / 4;
        cell(x, y) = mean + amplitude * random.Symmetric();
      }
    }
    amplitude *= roughness;
  }
  auto [low, high] = std::minmax_element(cells_.begin(), cells_.end());
  double lo = *low, span = std::max(*high - *low, 1e-12);
  for (double& v : cells_) v = (v - lo) / span;
}

double HeightField::Sample(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  double top = At(ix, iy) * (1 - tx) + At(ix + 1, iy) * tx;
  double bottom = At(ix, iy + 1) * (1 - tx) + At(ix + 1, iy + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

}  // namespace pictures
