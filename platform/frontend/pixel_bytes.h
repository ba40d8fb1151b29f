// Frames hold 0x00RRGGBB words; files, pipes and the page's canvas take bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::frontend {

// R, G, B for each pixel (3 bytes), or R, G, B, 255 (4 bytes); `out` holds
// pixels.size() * kBytes bytes.
template <size_t kBytes>
void PixelBytes(std::span<const uint32_t> pixels, uint8_t* out) {
  static_assert(kBytes == 3 || kBytes == 4);
  for (const uint32_t p : pixels) {
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    if constexpr (kBytes == 4) out[3] = 255;
    out += kBytes;
  }
}

}  // namespace platform::frontend
