/*
 * Frames are written with WritePng and the result is judged by libpng's own reader, so the writer
 * is not checked against itself. The other tests cover the failures: an unusable path and an empty
 * frame must return false and explain why.
 */
#include "platform/frontend/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

// Reads a PNG back with libpng as 8-bit RGB.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image;
  // The simplified libpng API requires a zeroed structure with the version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be chosen before PNG_IMAGE_SIZE, which derives the buffer size from it:
  // three bytes per pixel here. The stride of 0 below means rows without padding.
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

TEST(Png, RoundTripKeepsEveryPixel) {
  vga::Frame frame;
  frame.width = 7;
  frame.height = 3;
  for (int i = 0; i < 21; ++i) {
    // The channels step by different amounts (0Bh, 07h, 05h), so swapped channels are noticed; the
    // mask drops the carry beyond 24 bits.
    frame.pixels.push_back(static_cast<uint32_t>(i * 0x0B0705 + (i % 3 == 0 ? 0xFF0000 : 0)) &
                           0xFFFFFF);
  }
  frame.pixels[20] = 0x00FFFFFF;
  const std::string path = TempPath("unchained_png_round_trip.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, frame, &error)) << error;

  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(path, width, height, rgb));
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 3);
  ASSERT_EQ(rgb.size(), 21u * 3);
  for (int i = 0; i < 21; ++i) {
    const uint32_t p = frame.pixels[i];
    EXPECT_EQ(rgb[3 * i], (p >> 16) & 0xFF) << "pixel " << i;
    EXPECT_EQ(rgb[3 * i + 1], (p >> 8) & 0xFF) << "pixel " << i;
    EXPECT_EQ(rgb[3 * i + 2], p & 0xFF) << "pixel " << i;
  }
  std::filesystem::remove(path);
}

TEST(Png, BadPathFailsWithAReason) {
  vga::Frame frame;
  frame.width = 2;
  frame.height = 2;
  frame.pixels.assign(4, 0x123456);
  const std::string path = "/nonexistent-unchained-dir/capture.png";
  std::string error;
  EXPECT_FALSE(WritePng(path, frame, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // The message must be longer than the path by more than two characters, so repeating the path
  // alone is not enough.
  EXPECT_GT(error.size(), path.size() + 2) << error;
  // The error pointer is optional, and failure is still reported through the result.
  EXPECT_FALSE(WritePng(path, frame, nullptr));
}

TEST(Png, EmptyFrameIsRefused) {
  vga::Frame frame;
  std::string error;
  EXPECT_FALSE(WritePng(TempPath("unchained_png_empty.png"), frame, &error));
  EXPECT_FALSE(error.empty());
  // Refusal must leave no file behind. The check relies on no file of this name existing
  // beforehand.
  EXPECT_FALSE(std::filesystem::exists(TempPath("unchained_png_empty.png")));
}

}  // namespace
}  // namespace platform
