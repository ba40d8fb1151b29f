// What gif_fuzz takes from the input besides the file, so that the tests that
// replay its finds load them as it did.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/gif_lzw.h"

namespace fuzzing {

// The line width is the logical screen width, so that the fuzzer can reach the decoder.
inline uint16_t GifLineWidth(const uint8_t* data, size_t size) {
  uint16_t width = 320;
  if (size >= 8) width = static_cast<uint16_t>(data[6] | (data[7] << 8));
  if (width == 0 || width > kRowBufferSize) width = 320;
  return width;
}

// The background colour byte picks the first row, so that rows also meet the window's end.
inline uint16_t GifFirstRow(const uint8_t* data, size_t size) {
  return size >= 12 ? static_cast<uint16_t>(data[11] * 4) : 0;
}

}  // namespace fuzzing
