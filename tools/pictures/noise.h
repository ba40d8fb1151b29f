// Deterministic randomness for the procedural pictures: a fixed-seed generator (the standard
// distributions differ between libraries), diamond-square height fields and smooth value noise.
#pragma once

#include <cstdint>
#include <vector>

namespace pictures {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();                                      // SplitMix64
  double Uniform();                                     // [0, 1)
  double Symmetric() { return 2.0 * Uniform() - 1.0; }  // [-1, 1)

 private:
  uint64_t state_;
};

// A square, wrapping height field of 2^log2_size cells on a side, values scaled to 0..1.
// Roughness is the factor by which the displacement shrinks at each halving (0.5 to 0.6 looks
// like land).
class HeightField {
 public:
  HeightField(int log2_size, double roughness, uint64_t seed);
  int size() const { return size_; }
  double At(int x, int y) const { return cells_[Wrap(y) * size_ + Wrap(x)]; }
  double Sample(double x, double y) const;  // bilinear, wrapping

 private:
  int Wrap(int v) const { return v & (size_ - 1); }
  int size_;
  std::vector<double> cells_;
};

}  // namespace pictures
