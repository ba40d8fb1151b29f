// A real-mode segment:offset address. Offset arithmetic wraps at 64 KB, as
// the CPU's does; the linear address wraps at 1 MB (the A20 line is off).
#pragma once

#include <compare>
#include <cstdint>

namespace platform {

inline constexpr uint32_t kAddressSpaceSize = 1u << 20;

struct FarPtr {
  uint16_t seg = 0;
  uint16_t ofs = 0;

  constexpr uint32_t linear() const {
    return ((static_cast<uint32_t>(seg) << 4) + ofs) & (kAddressSpaceSize - 1);
  }
  constexpr bool null() const { return seg == 0 && ofs == 0; }
  // The same segment, the offset moved on by n with 16-bit wrap-around.
  constexpr FarPtr operator+(uint32_t n) const {
    return FarPtr{seg, static_cast<uint16_t>(ofs + n)};
  }
  constexpr FarPtr& operator+=(uint32_t n) { return *this = *this + n; }
  constexpr bool operator==(const FarPtr&) const = default;
};

}  // namespace platform
