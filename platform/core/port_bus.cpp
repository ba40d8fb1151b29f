#include "platform/core/port_bus.h"

namespace platform {

PortBus::PortBus() : route_(0x10000, 0), devices_(1) {}

void PortBus::Map(uint16_t first, uint16_t last, const PortDevice& device) {
  if (first <= lane_.port && lane_.port <= last) lane_ = RegisterLane{};
  devices_.push_back(device);
  const auto index = static_cast<uint8_t>(devices_.size() - 1);
  for (uint32_t p = first; p <= last; ++p) route_[p] = index;
}

void PortBus::Unmap(uint16_t first, uint16_t last) {
  if (first <= lane_.port && lane_.port <= last) lane_ = RegisterLane{};
  for (uint32_t p = first; p <= last; ++p) route_[p] = 0;
}

void PortBus::SetLane(const void* device, const RegisterLane& lane) {
  if (lane.port >= RegisterLane::kNoPort) return;
  if (DeviceAt(static_cast<uint16_t>(lane.port)).device != device) return;
  lane_ = lane;
}

void PortBus::CloseLane(const void* device) {
  if (lane_.port < RegisterLane::kNoPort &&
      DeviceAt(static_cast<uint16_t>(lane_.port)).device == device) {
    lane_ = RegisterLane{};
  }
}

}  // namespace platform
