/*
 * Keeps the routing table and the two loans, one register and one reading, that let inner loops
 * skip the call into a device. Map and Unmap drop a loan whose port lies in the range they
 * reroute, and a device the port is not routed to can neither lend nor take back.
 */
#include "platform/core/port_bus.h"

namespace platform {

// Index 0 is an empty device, so an unrouted port finds null callbacks.
PortBus::PortBus() : route_(0x10000, 0), devices_(1) {}

void PortBus::Map(uint16_t first, uint16_t last, const PortDevice& device) {
  if (first <= direct_.port && direct_.port <= last) direct_ = DirectRegister{};
  if (first <= reading_.port && reading_.port <= last) reading_ = DirectReading{};
  devices_.push_back(device);
  const auto index = static_cast<uint8_t>(devices_.size() - 1);
  for (uint32_t p = first; p <= last; ++p) route_[p] = index;
}

void PortBus::Unmap(uint16_t first, uint16_t last) {
  if (first <= direct_.port && direct_.port <= last) direct_ = DirectRegister{};
  if (first <= reading_.port && reading_.port <= last) reading_ = DirectReading{};
  for (uint32_t p = first; p <= last; ++p) route_[p] = 0;
}

bool PortBus::RoutedTo(uint32_t port, const void* device) const {
  // The range test comes first: the cast would cut kNoPort, 10000h, down to port 0.
  return port < DirectRegister::kNoPort && DeviceAt(static_cast<uint16_t>(port)).device == device;
}

void PortBus::LendRegister(const void* device, const DirectRegister& reg) {
  if (RoutedTo(reg.port, device)) direct_ = reg;
}

void PortBus::TakeBackRegister(const void* device) {
  if (RoutedTo(direct_.port, device)) direct_ = DirectRegister{};
}

void PortBus::LendReading(const void* device, const DirectReading& reading) {
  if (RoutedTo(reading.port, device)) reading_ = reading;
}

void PortBus::TakeBackReading(const void* device) {
  if (RoutedTo(reading_.port, device)) reading_ = DirectReading{};
}

}  // namespace platform
