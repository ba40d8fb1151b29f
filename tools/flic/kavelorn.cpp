// kavelorn: writes KAVELORN.FLI, a 320x200 loop of 64 frames: a flat-shaded
// cube turning once about a tilted axis over a plasma whose colours flow by
// palette rotation, while the cube's three colour ramps drift through the hues.
//   kavelorn OUT.FLI
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/flic/encoder.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrames = 64;
constexpr int kPlasmaColours = 128;  // entries 0-127 rotate
constexpr int kRampStart = 128;      // three ramps of 40 entries for the faces
constexpr int kRampLength = 40;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x, y, z;
};
Vec Rotate(Vec v, Vec axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double d = v.x * axis.x + v.y * axis.y + v.z * axis.z;
  const Vec cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                  axis.x * v.y - axis.y * v.x};
  return {v.x * c + cross.x * s + axis.x * d * (1 - c),
          v.y * c + cross.y * s + axis.y * d * (1 - c),
          v.z * c + cross.z * s + axis.z * d * (1 - c)};
}

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// A colour of the given hue (0-1), saturation and brightness.
std::array<uint8_t, 3> Hsv(double h, double s, double v) {
  h = (h - std::floor(h)) * 6.0;
  const int i = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double r[6] = {v, q, p, p, t, v}, g[6] = {t, v, v, q, p, p}, b[6] = {p, p, t, v, v, q};
  return {Channel(r[i]), Channel(g[i]), Channel(b[i])};
}

std::vector<uint8_t> Plasma() {
  std::vector<uint8_t> p(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - 160.0, dy = y - 100.0;
      const double v = std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 29.0) +
                       std::sin(std::sqrt(dx * dx + dy * dy) / 11.0);
      const int i = static_cast<int>((v + 4.0) / 8.0 * kPlasmaColours * 2);  // two bands
      p[y * kWidth + x] =
          static_cast<uint8_t>(((i % kPlasmaColours) + kPlasmaColours) % kPlasmaColours);
    }
  }
  return p;
}

flic::Palette MakePalette(int frame) {
  flic::Palette pal{};
  const double phase = static_cast<double>(frame) / kFrames;
  for (int i = 0; i < kPlasmaColours; ++i) {
    // The gradient rotates two entries a frame: once round over the loop.
    const int k = (i + 2 * frame) % kPlasmaColours;
    const auto c = Hsv(0.55 + 0.25 * std::sin(2 * kPi * k / kPlasmaColours), 0.7,
                       0.35 + 0.3 * (0.5 + 0.5 * std::cos(2 * kPi * k / kPlasmaColours)));
    std::copy(c.begin(), c.end(), pal.begin() + 3 * i);
  }
  for (int r = 0; r < 3; ++r) {
    for (int j = 0; j < kRampLength; ++j) {
      const double light = 0.15 + 0.85 * j / (kRampLength - 1);
      const auto c = Hsv(phase + r / 3.0, 0.75 - 0.4 * light * light, light);
      std::copy(c.begin(), c.end(), pal.begin() + 3 * (kRampStart + r * kRampLength + j));
    }
  }
  return pal;
}

void FillQuad(std::vector<uint8_t>& pic, const std::array<double, 8>& q, uint8_t colour) {
  double top = 1e9, bottom = -1e9;
  for (int i = 0; i < 4; ++i) {
    top = std::min(top, q[2 * i + 1]);
    bottom = std::max(bottom, q[2 * i + 1]);
  }
  for (int y = std::max(0, static_cast<int>(std::ceil(top)));
       y <= std::min(kHeight - 1, static_cast<int>(std::floor(bottom))); ++y) {
    double left = 1e9, right = -1e9;
    for (int i = 0; i < 4; ++i) {
      const double x0 = q[2 * i], y0 = q[2 * i + 1];
      const double x1 = q[(2 * i + 2) % 8], y1 = q[(2 * i + 3) % 8];
      if ((y0 <= y && y1 > y) || (y1 <= y && y0 > y)) {
        const double x = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    for (int x = std::max(0, static_cast<int>(std::ceil(left)));
         x <= std::min(kWidth - 1, static_cast<int>(std::floor(right))); ++x) {
      pic[y * kWidth + x] = colour;
    }
  }
}

std::vector<uint8_t> Picture(const std::vector<uint8_t>& plasma, int frame) {
  std::vector<uint8_t> pic = plasma;
  const double len = std::sqrt(1.0 + 2.0 * 2.0 + 0.5 * 0.5);
  const Vec axis{1.0 / len, 2.0 / len, 0.5 / len};
  const double angle = 2 * kPi * frame / kFrames;
  const Vec light{-0.4, -0.6, -0.7};
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                   {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  static const Vec kNormals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                  {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
  Vec corners[8];
  for (int i = 0; i < 8; ++i) {
    corners[i] = Rotate({i & 4 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 1 ? 1.0 : -1.0}, axis, angle);
  }
  const double bob = 6.0 * std::sin(2 * kPi * frame / kFrames * 2);
  for (int f = 0; f < 6; ++f) {
    const Vec n = Rotate(kNormals[f], axis, angle);
    if (n.z >= 0) continue;  // facing away from the viewer, who looks along +z
    std::array<double, 8> q{};
    for (int i = 0; i < 4; ++i) {
      const Vec c = corners[kFaces[f][i]];
      const double scale = 190.0 / (c.z + 4.5);
      q[2 * i] = 160.0 + c.x * scale;
      q[2 * i + 1] = 100.0 + bob + c.y * scale * 0.84;  // square pixels on a 4:3 screen
    }
    const double lambert = std::max(0.0, (n.x * light.x + n.y * light.y + n.z * light.z) /
                                             std::sqrt(0.4 * 0.4 + 0.6 * 0.6 + 0.7 * 0.7));
    const int shade =
        std::clamp(static_cast<int>(lambert * (kRampLength - 1) + 0.5), 0, kRampLength - 1);
    FillQuad(pic, q, static_cast<uint8_t>(kRampStart + (f / 2) * kRampLength + shade));
  }
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kavelorn OUT.FLI\n");
    return 2;
  }
  const std::vector<uint8_t> plasma = Plasma();
  std::vector<flic::Frame> frames(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    frames[i].pixels = Picture(plasma, i);
    frames[i].palette = MakePalette(i);
  }
  flic::Options options;
  options.flc = false;
  options.speed = 5;  // 1/70 s units: 71 ms a frame
  const flic::Encoded encoded = flic::Encode(frames, options);
  if (!flic::WriteFile(argv[1], encoded.bytes)) {
    std::fprintf(stderr, "kavelorn: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
