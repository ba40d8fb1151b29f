// The four planes' bytes at one offset as one 32-bit word, in the order they
// lie in VgaState::vram (plane p at byte p in memory), so that the data path
// works on all planes at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace platform::vga {

// The word with FFh in plane p's byte.
constexpr uint32_t PlaneByteMask(int plane) {
  return std::endian::native == std::endian::little ? 0xFFu << (8 * plane)
                                                    : 0xFF000000u >> (8 * plane);
}

inline constexpr std::array<uint32_t, 16> kExpandedPlanes = [] {
  std::array<uint32_t, 16> table{};
  for (int bits = 0; bits < 16; ++bits) {
    for (int p = 0; p < 4; ++p) {
      if (bits & (1 << p)) table[bits] |= PlaneByteMask(p);
    }
  }
  return table;
}();

// FFh in the byte of each plane whose bit (0-3) is set, 00h elsewhere.
constexpr uint32_t ExpandPlanes(uint8_t bits) { return kExpandedPlanes[bits & 0x0F]; }
// The same byte in every plane.
constexpr uint32_t SplatByte(uint8_t value) { return value * 0x01010101u; }

}  // namespace platform::vga
