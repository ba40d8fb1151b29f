// Test helpers: a GIF read back through giflib's decoder, the first bytes of a GIF walked the way
// the demos' loader walks them, and Pillow's view of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pictures/image.h"

namespace pictures {

struct DecodedGif {
  int screen_width = 0;
  int screen_height = 0;
  int image_count = 0;
  int global_colours = 0;  // 0 without a global table
  bool local_table = false;
  bool interlaced = false;
  IndexedImage image;  // the first image, with the global table
};

// Empty optional when giflib refuses the file; the reason goes to *error.
std::optional<DecodedGif> DecodeWithGiflib(const std::string& path, std::string* error);

// The loader's acceptance conditions, walked over the raw bytes. Empty when they all hold.
std::string LoaderRefusal(const std::vector<uint8_t>& file, int line_width);

// Pillow under /usr/bin/python3: "WIDTH HEIGHT MODE PALETTE_ENTRIES" then the pixel indices'
// sum and the palette's first bytes; empty when Pillow is missing.
struct PillowView {
  int width = 0;
  int height = 0;
  std::string mode;
  int palette_entries = 0;
  std::string version;
  uint64_t index_sum = 0;
  std::vector<int> palette_bytes;  // the first 768 bytes Pillow reports
};
std::optional<PillowView> ReadWithPillow(const std::string& path);
bool PillowAvailable();

}  // namespace pictures
