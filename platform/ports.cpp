#include "platform/ports.h"

namespace platform {

PortBus::PortBus() : route_(0x10000, 0), devices_(1) {}

void PortBus::Map(uint16_t first, uint16_t last, const PortDevice& device) {
  devices_.push_back(device);
  const auto index = static_cast<uint8_t>(devices_.size() - 1);
  for (uint32_t p = first; p <= last; ++p) route_[p] = index;
}

void PortBus::Unmap(uint16_t first, uint16_t last) {
  for (uint32_t p = first; p <= last; ++p) route_[p] = 0;
}

}  // namespace platform
