#include "platform/frontend/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/frontend/pixel_bytes.h"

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
  frontend::PixelBytes<3>(std::span(frame.pixels).first(count), rgb.data());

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
