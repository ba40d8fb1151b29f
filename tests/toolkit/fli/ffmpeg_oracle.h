// Debian's ffmpeg as the independent FLIC decoder: every frame of a file as an
// index plane and its palette (8-bit RGB), from `-f rawvideo -pix_fmt pal8`,
// which writes each frame's w x h indexes followed by 256 palette entries of
// four bytes (blue, green, red, alpha).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fli_testing {

struct DecodedFrame {
  std::vector<uint8_t> index;
  std::array<uint8_t, 768> rgb{};
};

inline bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

inline std::vector<DecodedFrame> FfmpegFrames(const std::filesystem::path& file, int w, int h) {
  const std::string command =
      "ffmpeg -v error -nostdin -i '" + file.string() + "' -f rawvideo -pix_fmt pal8 - 2>/dev/null";
  std::vector<uint8_t> raw;
  if (FILE* p = popen(command.c_str(), "r")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) raw.insert(raw.end(), buffer, buffer + n);
    pclose(p);
  }
  const size_t plane = static_cast<size_t>(w) * h;
  const size_t frame_size = plane + 1024;
  std::vector<DecodedFrame> frames;
  for (size_t at = 0; at + frame_size <= raw.size(); at += frame_size) {
    DecodedFrame f;
    f.index.assign(raw.begin() + at, raw.begin() + at + plane);
    for (int e = 0; e < 256; ++e) {
      f.rgb[3 * e] = raw[at + plane + 4 * e + 2];
      f.rgb[3 * e + 1] = raw[at + plane + 4 * e + 1];
      f.rgb[3 * e + 2] = raw[at + plane + 4 * e];
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

// The top-left w x h of a picture `full_w` pixels wide.
inline std::vector<uint8_t> Crop(const std::vector<uint8_t>& picture, int full_w, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    out.insert(out.end(), picture.begin() + y * full_w, picture.begin() + y * full_w + w);
  }
  return out;
}

}  // namespace fli_testing
