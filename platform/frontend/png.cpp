#include "platform/frontend/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const vga::Frame& frame, std::string* error) {
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) {
    return Fail(error, path + ": empty frame (" + std::to_string(frame.width) + "x" +
                           std::to_string(frame.height) + ")");
  }
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = frame.pixels[i];
    rgb[3 * i] = static_cast<uint8_t>(p >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(p);
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Fail(error, path + ": " + std::strerror(errno));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  const int written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr);
  const bool closed = std::fclose(file) == 0;
  if (!written) {
    std::string message = path + ": " + image.message;
    png_image_free(&image);
    std::remove(path.c_str());
    return Fail(error, message);
  }
  if (!closed) return Fail(error, path + ": " + std::strerror(errno));
  return true;
}

}  // namespace platform
