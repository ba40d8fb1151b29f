#include "platform/core/address_space.h"

#include <algorithm>

namespace platform {

AddressSpace::AddressSpace() : bytes_(kAddressSpaceSize, 0) {
  // Where nothing answers, the bus floats high; ROM areas start as open bus too.
  std::fill(bytes_.begin() + kVideoRomStart, bytes_.end(), 0xFF);
}

void AddressSpace::Fill(uint32_t linear, uint32_t count, uint8_t value) {
  linear &= kAddressSpaceSize - 1;
  count = std::min(count, kAddressSpaceSize - linear);
  if (linear + count <= kConventionalEnd) {
    std::fill_n(bytes_.begin() + linear, count, value);
    return;
  }
  if (IsVideoWindow(linear) && linear + count <= kVideoWindowEnd && video_.fill) {
    video_.fill(video_.device, linear, count, value);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) Write(linear + i, value);
}

void AddressSpace::LoadRom(uint32_t linear, std::span<const uint8_t> data) {
  linear &= kAddressSpaceSize - 1;
  const size_t n = std::min<size_t>(data.size(), kAddressSpaceSize - linear);
  std::copy_n(data.begin(), n, bytes_.begin() + linear);
}

std::span<uint8_t> AddressSpace::ConventionalSpan(FarPtr start, uint32_t size) {
  if (static_cast<uint32_t>(start.ofs) + size > 0x10000) return {};
  const uint32_t linear = start.linear();
  if (linear + size > kConventionalEnd || linear + size < linear) return {};
  return std::span<uint8_t>(bytes_.data() + linear, size);
}

}  // namespace platform
