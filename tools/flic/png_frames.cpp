#include "tools/flic/png_frames.h"

#include <png.h>

#include <map>

namespace flic {
namespace {

// Nearest level of the six 0, 51, ..., 255.
int CubeLevel(uint8_t v) { return (v + 25) / 51; }

}  // namespace

bool ReadPngFrame(const std::string& path, Frame& frame, uint16_t& width, uint16_t& height,
                  std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  if (image.width > 0xFFFF || image.height > 0xFFFF) {
    png_image_free(&image);
    error = path + ": too large";
    return false;
  }
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    return false;
  }
  width = static_cast<uint16_t>(image.width);
  height = static_cast<uint16_t>(image.height);
  const size_t n = size_t{width} * height;
  frame.pixels.assign(n, 0);
  frame.palette.fill(0);

  std::map<uint32_t, uint8_t> colours;
  bool exact = true;
  for (size_t i = 0; i < n && exact; ++i) {
    const uint32_t key = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    auto [it, added] = colours.emplace(key, static_cast<uint8_t>(colours.size()));
    if (added && colours.size() > 256) exact = false;
  }
  if (exact) {
    for (const auto& [key, index] : colours) {
      frame.palette[3 * index] = static_cast<uint8_t>(key >> 16);
      frame.palette[3 * index + 1] = static_cast<uint8_t>(key >> 8);
      frame.palette[3 * index + 2] = static_cast<uint8_t>(key);
    }
    for (size_t i = 0; i < n; ++i) {
      frame.pixels[i] = colours[(rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2]];
    }
    return true;
  }
  for (int i = 0; i < 216; ++i) {
    frame.palette[3 * i] = static_cast<uint8_t>(51 * (i / 36));
    frame.palette[3 * i + 1] = static_cast<uint8_t>(51 * (i / 6 % 6));
    frame.palette[3 * i + 2] = static_cast<uint8_t>(51 * (i % 6));
  }
  for (size_t i = 0; i < n; ++i) {
    frame.pixels[i] = static_cast<uint8_t>(
        36 * CubeLevel(rgb[3 * i]) + 6 * CubeLevel(rgb[3 * i + 1]) + CubeLevel(rgb[3 * i + 2]));
  }
  return true;
}

}  // namespace flic
