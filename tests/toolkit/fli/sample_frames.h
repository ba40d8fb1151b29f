// A short 320x200 sequence that makes the encoder use every chunk type: a
// copy, a byte run, both deltas, a black frame, a frame without change, both
// colour chunk kinds, full and partial palette changes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flic/encoder.h"

namespace fli_testing {

inline flic::Palette SamplePalette(int shift) {
  flic::Palette p{};
  for (int e = 0; e < 256; ++e) {
    p[3 * e] = static_cast<uint8_t>(e + shift);
    p[3 * e + 1] = static_cast<uint8_t>(255 - e);
    p[3 * e + 2] = static_cast<uint8_t>((e * 7 + shift) & 0xFF);
  }
  return p;
}

inline void Box(std::vector<uint8_t>& pic, int x0, int y0, int w, int h, uint8_t colour) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) pic[y * 320 + x] = static_cast<uint8_t>(colour + (x & 1));
}

inline std::vector<flic::Frame> SampleFrames() {
  std::vector<flic::Frame> frames(8);
  std::vector<uint8_t> pic(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pic[y * 320 + x] = static_cast<uint8_t>((x * 3 + y * 5) ^ (x * y));
  frames[0] = {pic, SamplePalette(0), flic::kCopy, flic::kColor256};

  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pic[y * 320 + x] = static_cast<uint8_t>(y / 10 * 12 + (x > 200 ? x : 0));
  frames[1] = {pic, SamplePalette(0), flic::kByteRun, 0};

  Box(pic, 20, 30, 50, 40, 200);
  pic[199 * 320 + 319] = 3;
  frames[2] = {pic, SamplePalette(0), flic::kDeltaFli, 0};

  Box(pic, 150, 90, 80, 60, 100);
  Box(pic, 0, 190, 320, 4, 7);
  frames[3] = {pic, SamplePalette(40), flic::kDeltaFlc, flic::kColor64};

  frames[4] = {std::vector<uint8_t>(320 * 200, 0), SamplePalette(40), flic::kBlack, 0};

  flic::Palette partial = SamplePalette(40);
  for (int e = 100; e < 110; ++e) partial[3 * e] = 9;
  partial[3 * 250 + 2] = 1;
  Box(pic, 60, 60, 100, 100, 30);
  frames[5] = {pic, partial, flic::kByteRun, 0};

  Box(pic, 100, 10, 30, 30, 77);
  frames[6] = {pic, partial, 0, 0};
  frames[7] = {pic, partial, 0, 0};  // no change at all
  return frames;
}

// A 640x480 FLC of our own, wider and taller than the pages it is played
// into: three frames of moving diagonal bands, one palette.
inline std::vector<uint8_t> Wide640x480Animation() {
  std::vector<flic::Frame> frames(3);
  for (int f = 0; f < 3; ++f) {
    frames[f].pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        frames[f].pixels[y * 640 + x] = static_cast<uint8_t>((x + y + 16 * f) / 8);
    frames[f].palette = SamplePalette(0);
  }
  flic::Options o;
  o.width = 640;
  o.height = 480;
  return flic::Encode(frames, o).bytes;
}

}  // namespace fli_testing
