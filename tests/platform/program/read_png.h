// A captured PNG read back with libpng, for end-to-end tests of the programs.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform::testing {

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t at(uint32_t x, uint32_t y) const { return rgb[y * width + x]; }
};

// The picture, or an empty image (width 0) when the file cannot be read.
inline Image ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return out;
  out.width = image.width, out.height = image.height;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    out.rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  }
  return out;
}

}  // namespace platform::testing
