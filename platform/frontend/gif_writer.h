// An animated GIF written as it goes: each picture goes in as the rectangle
// that differs from the one before, with a local colour table of exactly the
// colours in that rectangle (a VGA picture has at most 256, one per DAC entry),
// so the file shows every picture pixel for pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/frontend/gif_lzw_encoder.h"

namespace platform::frontend {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates the file for pictures of width x height (1 to 65535 each).
  bool Open(const std::filesystem::path& path, int width, int height, std::string* error);
  // A picture of width x height pixels (0x00RRGGBB) shown for `delay`
  // hundredths of a second (more than 0). A picture equal to the last one
  // lengthens that one instead.
  bool Add(std::span<const uint32_t> rgb, uint64_t delay);
  // Writes the trailer and closes the file.
  bool Close(std::string* error);

  uint64_t frames() const { return frames_; }

 private:
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // The bounding box of the pixels that differ from the canvas; w 0 when none.
  Rect Changed(std::span<const uint32_t> rgb) const;
  // Indices of the rectangle's pixels into palette_, and palette_ itself.
  void Index(std::span<const uint32_t> rgb, const Rect& rect);
  // One image: control extension, descriptor, colour table, data.
  bool WriteImage(const Rect& rect, uint16_t delay);
  bool Lengthen(uint64_t delay);
  bool Put(const std::vector<uint8_t>& bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> canvas_;  // what a decoder shows after the last image
  bool first_ = true;
  uint64_t frames_ = 0;
  long last_delay_at_ = -1;  // file offset of the last image's delay field
  uint16_t last_delay_ = 0;
  bool failed_ = false;

  // Colour lookup for Index: open addressing on the RGB value, entries valid
  // when their stamp is the current one, so no clearing between pictures.
  static constexpr uint32_t kColourSlots = 1024;
  uint32_t colour_keys_[kColourSlots] = {};
  uint32_t colour_stamps_[kColourSlots] = {};
  uint8_t colour_indices_[kColourSlots] = {};
  uint32_t stamp_ = 0;
  bool quantised_ = false;  // the last Index fell back to the 3-3-2 cube
  std::vector<uint32_t> palette_;
  std::vector<uint8_t> indices_;
  std::vector<uint8_t> out_;
  GifLzwEncoder lzw_;
};

}  // namespace platform::frontend
